// What a hostile page does: builds arguments far deeper than any command takes and sends them
// through the start script, the only way a page has to the shell.
window.hostile = {
  settle: (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error })),
  // Far past any bound, and still within what the engine's JSON.stringify can write (it gave up
  // between 20,000 and 50,000 levels here).
  DEEP: 10000,
  // Arrays nested `levels` deep, built without recursion.
  deep(levels) {
    let value = [];
    for (let i = 1; i < levels; i++) value = [value];
    return value;
  },
};
