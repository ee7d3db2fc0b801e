// The page's way to the shell, defined at document start in every frame. The shell replaces
// the three placeholders below with JSON texts before it injects this script.
(() => {
  'use strict';
  if (window.__deskview_ipc) return;

  const KEY = __DESKVIEW_INVOKE_KEY__;
  const WINDOW_LABEL = __DESKVIEW_WINDOW_LABEL__;
  const WEBVIEW_LABEL = __DESKVIEW_WEBVIEW_LABEL__;
  const ENDPOINT = 'deskview-ipc://command/';
  // This document's token: calls carry it, and the shell delivers what they registered with it.
  // A delivery meant for another document (one this web view showed before) is dropped here:
  // a document that follows cannot know the token of the one before, and makes its own.
  const DOCUMENT = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) =>
    b.toString(16).padStart(2, '0'),
  ).join('');

  const callbacks = new Map();
  let nextCallbackId = 1;

  const addCallback = (fn, once = false) => {
    const id = nextCallbackId++;
    callbacks.set(id, { fn, once });
    return id;
  };
  const removeCallback = (id) => callbacks.delete(id);
  // Called by the shell with one argument; a throwing callback does not stop the others.
  const runCallback = (id, arg) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    try {
      entry.fn(arg);
    } catch (error) {
      console.error(error);
    }
  };

  // The events that waited for this page, in order: [name, [[callback, listener]...], payload
  // as JSON text] each. A payload arrives once, however many listen; an object is parsed again
  // for each listener, so that what one listener changes in its event never reaches the next; a
  // listener removed meanwhile is skipped.
  const deliver = (token, events) => {
    if (token !== DOCUMENT) return;
    for (const [name, listeners, payloadText] of events) {
      let payload;
      let parsed = false;
      for (const [callback, listener] of listeners) {
        if (!callbacks.has(callback)) continue;
        if (!parsed || (payload !== null && typeof payload === 'object')) {
          try {
            payload = JSON.parse(payloadText);
          } catch (error) {
            console.error(error);
            break;
          }
          parsed = true;
        }
        runCallback(callback, { name, listener, payload });
      }
    }
  };

  const isBytes = (v) => v instanceof ArrayBuffer || (ArrayBuffer.isView(v) && !(v instanceof DataView));
  const asUint8 = (v) =>
    v instanceof ArrayBuffer ? new Uint8Array(v) : new Uint8Array(v.buffer, v.byteOffset, v.byteLength);

  // Byte arrays become arrays of numbers, Maps objects.
  const replacer = (_key, value) => {
    if (isBytes(value)) return Array.from(asUint8(value));
    if (value instanceof Map) return Object.fromEntries(value);
    return value;
  };

  // Large byte arrays are the common heavy argument (file contents): join them directly
  // instead of letting the replacer build an array of numbers first.
  const serialize = (args) => {
    if (args === null || typeof args !== 'object' || Array.isArray(args) || args instanceof Map) {
      return JSON.stringify(args === undefined ? {} : args, replacer);
    }
    const parts = [];
    for (const key of Object.keys(args)) {
      const value = args[key];
      if (value === undefined || typeof value === 'function') continue;
      const text = isBytes(value) ? '[' + asUint8(value).join(',') + ']' : JSON.stringify(value, replacer);
      if (text !== undefined) parts.push(JSON.stringify(key) + ':' + text);
    }
    return '{' + parts.join(',') + '}';
  };

  const invoke = (command, args = {}, options = {}) =>
    new Promise((resolve, reject) => {
      let body;
      let type;
      if (isBytes(args) || Array.isArray(args)) {
        body = isBytes(args) ? asUint8(args) : Uint8Array.from(args);
        type = 'application/octet-stream';
      } else {
        body = serialize(args);
        type = 'application/json';
      }
      const headers = Object.assign({}, options.headers, {
        'Content-Type': type,
        'X-Deskview-Token': KEY,
        'X-Deskview-Document': DOCUMENT,
      });
      fetch(ENDPOINT + encodeURIComponent(command), { method: 'POST', body, headers }).then(
        (response) => {
          // 200 resolves and 400 rejects; the shell answers a refused key with neither, and
          // such a call never settles.
          if (response.status === 200) response.json().then(resolve, reject);
          else if (response.status === 400) response.json().then(reject, reject);
        },
        (error) => reject(String(error)),
      );
    });

  Object.defineProperty(window, '__deskview_ipc', {
    value: Object.freeze({
      invoke,
      callbacks: Object.freeze({
        add: addCallback,
        remove: removeCallback,
        run: runCallback,
        deliver,
      }),
      windowLabel: WINDOW_LABEL,
      webviewLabel: WEBVIEW_LABEL,
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
