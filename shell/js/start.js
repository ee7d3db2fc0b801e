// The page's way to the shell, defined at document start in every frame. The shell replaces
// the three placeholders below with JSON texts before it injects this script.
(() => {
  'use strict';
  if (window.__deskview_ipc) return;

  // What carries the key is taken now, before any page script runs, and never looked up again:
  // page scripts must not see the key (a call with it could send a body that the engine cannot
  // hand over). The key itself stays out of every function a page can print.
  const sendRequest = window.fetch;
  const assignOwn = Object.assign;
  const encodeName = encodeURIComponent;
  const cloneHere = structuredClone;
  // The location's members cannot be redefined by a page.
  const throughParent = location.origin !== 'null' && location.ancestorOrigins[0] === location.origin;
  const parentWindow = window.parent;
  const KEY = __DESKVIEW_INVOKE_KEY__;
  const WINDOW_LABEL = __DESKVIEW_WINDOW_LABEL__;
  const WEBVIEW_LABEL = __DESKVIEW_WEBVIEW_LABEL__;
  const ENDPOINT = 'deskview-ipc://command/';
  const ANSWER_PARTS = 'deskview-ipc://answer/';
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

  // The length of `bytes` written as a JSON array of numbers.
  const byteArrayLength = (bytes) => {
    let size = Math.max(bytes.length + 1, 2);
    for (let i = 0; i < bytes.length; i++) {
      const b = bytes[i];
      size += b < 10 ? 1 : b < 100 ? 2 : 3;
    }
    return size;
  };

  // Writes `bytes` as a JSON array of numbers into `out` at `at`; returns where it ended.
  const writeByteArray = (bytes, out, at) => {
    out[at++] = 0x5b;
    for (let i = 0; i < bytes.length; i++) {
      if (i) out[at++] = 0x2c;
      const b = bytes[i];
      if (b >= 100) {
        out[at++] = 0x30 + ((b / 100) | 0);
        out[at++] = 0x30 + (((b / 10) | 0) % 10);
      } else if (b >= 10) {
        out[at++] = 0x30 + ((b / 10) | 0);
      }
      out[at++] = 0x30 + (b % 10);
    }
    out[at++] = 0x5d;
    return at;
  };

  // Large byte arrays are the common heavy argument (file contents): their digits go straight
  // into the body, the UTF-8 of the same text that JSON.stringify would give.
  const serialize = (args) => {
    if (args === null || typeof args !== 'object' || Array.isArray(args) || args instanceof Map) {
      return JSON.stringify(args === undefined ? {} : args, replacer);
    }
    const pieces = ['{'];
    let count = 0;
    let hasBytes = false;
    for (const key of Object.keys(args)) {
      const value = args[key];
      if (value === undefined || typeof value === 'function') continue;
      const bytes = isBytes(value) ? asUint8(value) : null;
      const text = bytes ? '' : JSON.stringify(value, replacer);
      if (text === undefined) continue;
      const head = (count++ ? ',' : '') + JSON.stringify(key) + ':' + text;
      if (typeof pieces[pieces.length - 1] === 'string') pieces[pieces.length - 1] += head;
      else pieces.push(head);
      if (bytes) {
        pieces.push(bytes);
        hasBytes = true;
      }
    }
    if (typeof pieces[pieces.length - 1] === 'string') pieces[pieces.length - 1] += '}';
    else pieces.push('}');
    if (!hasBytes) return pieces[0];
    const encoder = new TextEncoder();
    const encoded = pieces.map((piece) => (typeof piece === 'string' ? encoder.encode(piece) : piece));
    let size = 0;
    for (let i = 0; i < pieces.length; i++)
      size += typeof pieces[i] === 'string' ? encoded[i].length : byteArrayLength(pieces[i]);
    const body = new Uint8Array(size);
    let at = 0;
    for (let i = 0; i < pieces.length; i++) {
      if (typeof pieces[i] === 'string') {
        body.set(encoded[i], at);
        at += encoded[i].length;
      } else {
        at = writeByteArray(pieces[i], body, at);
      }
    }
    return body;
  };

  // The plain Array of numbers that a JSON answer would have given.
  const toNumbers = (bytes) => {
    const out = [];
    for (let i = 0; i < bytes.length; i++) out.push(bytes[i]);
    return out;
  };

  // A byte answer: whole ("bytes"), or its first part with its size and the ticket that
  // fetches the other parts, one after another ("bytes <size> <ticket>").
  const readBytes = async (response, lane) => {
    const [, sizeText, ticket] = lane.split(' ');
    const first = new Uint8Array(await response.arrayBuffer());
    if (ticket === undefined) return toNumbers(first);
    const all = new Uint8Array(Number(sizeText));
    all.set(first);
    for (let at = first.length, part = 1; at < all.length; part++) {
      const next = await fetch(ANSWER_PARTS + ticket + '/' + part, { method: 'POST' });
      if (next.status !== 200) throw await next.json();
      const bytes = new Uint8Array(await next.arrayBuffer());
      if (bytes.length === 0 || bytes.length > all.length - at) throw 'the answer does not match its size';
      all.set(bytes, at);
      at += bytes.length;
    }
    return toNumbers(all);
  };

  const sendOwn = (command, args = {}, options = {}) =>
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
      const url = ENDPOINT + encodeName(command);
      // No prototype and own data members only: no setter or getter of the page meets the key.
      // The caller's headers are copied first, while nothing here holds the key.
      const headers = assignOwn({ __proto__: null }, options.headers);
      headers['Content-Type'] = type;
      headers['X-Deskview-Document'] = DOCUMENT;
      headers['X-Deskview-Token'] = KEY;
      sendRequest(url, { __proto__: null, method: 'POST', body, headers }).then(
        (response) => {
          // 200 resolves and 400 rejects; the shell answers a refused key with neither, and
          // such a call never settles.
          const lane = response.headers.get('X-Deskview-Answer');
          if (response.status === 200 && lane !== null && lane.startsWith('bytes'))
            readBytes(response, lane).then(resolve, (error) => reject(typeof error === 'string' ? error : String(error)));
          else if (response.status === 200) response.json().then(resolve, reject);
          else if (response.status === 400) response.json().then(reject, reject);
        },
        (error) => reject(String(error)),
      );
    });

  // This realm's byte arrays and Maps, as this realm's serializer would send them, in a form
  // that another realm's serializer sends the same way.
  const portable = (args) => {
    if (isBytes(args)) return asUint8(args);
    if (args instanceof Map) return JSON.parse(JSON.stringify(args, replacer));
    if (args === null || typeof args !== 'object' || Array.isArray(args)) return args;
    const out = { __proto__: null };
    for (const key of Object.keys(args)) {
      const value = args[key];
      if (isBytes(value)) {
        out[key] = asUint8(value);
      } else if (value !== null && typeof value === 'object') {
        const text = JSON.stringify(value, replacer);
        if (text !== undefined) out[key] = JSON.parse(text);
      } else {
        out[key] = value;
      }
    }
    return out;
  };

  // A frame of its parent's origin may have been touched by its parent's scripts before this
  // script ran: the engine keeps the window of the frame's first, blank document for a document
  // of the same origin. Nothing of this realm is trusted with the key there; the call goes
  // through the parent, whose request is the same one (same origin, same web view).
  const parentIpc = () => {
    const upstream = parentWindow.__deskview_ipc;
    if (!upstream) throw 'the parent frame has no way to the shell';
    return upstream;
  };
  const sendThroughParent = (command, args = {}, options = {}) =>
    new Promise((resolve, reject) => {
      const upstream = parentIpc();
      // Answers become this realm's values, as they would have been.
      const here = (value) => {
        try {
          return cloneHere(value);
        } catch {
          return value;
        }
      };
      upstream.invoke(command, portable(args), options).then(
        (value) => resolve(here(value)),
        (error) => reject(here(error)),
      );
    });
  const invoke = throughParent ? sendThroughParent : sendOwn;
  // Such a call carries the parent's document token, and what it registers is delivered
  // there: its callbacks are kept in the parent's table.
  const add = throughParent ? (fn, once) => parentIpc().callbacks.add(fn, once) : addCallback;
  const remove = throughParent ? (id) => parentIpc().callbacks.remove(id) : removeCallback;

  Object.defineProperty(window, '__deskview_ipc', {
    value: Object.freeze({
      invoke,
      callbacks: Object.freeze({
        add,
        remove,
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
