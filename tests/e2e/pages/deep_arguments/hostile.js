// What a hostile page does: sends a body of its own choosing through the start script, which
// adds the key. The body is swapped on its way into fetch.
window.hostile = {
  settle: (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error })),
  invokeRaw(command, body) {
    const realFetch = window.fetch;
    window.fetch = (url, init) => {
      window.fetch = realFetch;
      return realFetch(url, { ...init, body });
    };
    return window.__deskview_ipc.invoke(command, {});
  },
  deep: (levels) => '['.repeat(levels) + ']'.repeat(levels),
};
