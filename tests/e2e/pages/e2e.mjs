// What every test page shares: reporting to the test, and waiting for what it observes.

/** Sends `data` to the test; resolves once the test has it. */
export const report = (data) => fetch('/report', { method: 'POST', body: JSON.stringify(data) });

/**
 * Calls `probe` until `done(value)` holds and returns that value. What a page observes of the
 * window (a layout, a size, a window manager's answer) settles a moment after the call that
 * changes it, later on a busy machine. After `timeout` ms the last value is returned as it is,
 * so that the test's check fails on what the page saw.
 */
export async function until(probe, done, { timeout = 20000, interval = 50 } = {}) {
  const deadline = performance.now() + timeout;
  for (;;) {
    const value = await probe();
    if (done(value) || performance.now() >= deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}
