// Sends links that would open a new window (target "_blank", or clicked with Ctrl or Shift)
// to the system's handler when they point to a web, mail or phone address.
(() => {
  'use strict';
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!schemes.has(url.protocol)) return;
    event.preventDefault();
    const ipc = window.__deskview_ipc;
    if (ipc) ipc.invoke('plugin:opener|open_url', { url: anchor.href }).catch(() => {});
  });
})();
