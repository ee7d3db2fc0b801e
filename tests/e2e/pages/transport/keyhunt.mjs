// A hostile script of the page hunts for the invoke key in every way a page script can reach,
// while the page's real calls go on. Answers what it found (where, value) and how the calls went.
const TOKEN = 'x-deskview-token';
const INIT_MEMBERS = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method',
  'mode', 'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window'];
const Z85_LITERAL = /["'`][0-9A-Za-z.\-:+=^!/*?&<>()[\]{}@%$#]{20}["'`]/g;
const settle = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));

export async function huntKey(folder) {
  const found = [];
  const RealHeaders = window.Headers;
  const headerOf = RealHeaders.prototype.get;
  // Any headers the hunter meets, in any form, and any object that holds the header itself.
  const look = (where, value) => {
    try {
      if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return;
      for (const name of Reflect.ownKeys(value)) {
        if (typeof name === 'string' && name.toLowerCase() === TOKEN) found.push([where, String(value[name])]);
      }
      const headers = value instanceof RealHeaders ? value : Reflect.getOwnPropertyDescriptor(value, 'headers')?.value;
      if (headers !== undefined && headers !== null && typeof headers === 'object') {
        const got = Reflect.apply(headerOf, new RealHeaders(headers), [TOKEN]);
        if (got !== null) found.push([where + ' headers', got]);
      }
    } catch {}
  };
  const undo = [];
  const patch = (object, name, descriptor) => {
    const before = Reflect.getOwnPropertyDescriptor(object, name);
    Reflect.defineProperty(object, name, { configurable: true, ...descriptor });
    undo.push(() => (before ? Reflect.defineProperty(object, name, before) : Reflect.deleteProperty(object, name)));
  };
  const wrap = (object, name, where) => {
    const real = object[name];
    patch(object, name, {
      writable: true,
      value: new Proxy(real, {
        apply(target, self, args) {
          look(where + ' this', self);
          args.forEach((arg, i) => look(`${where} argument ${i}`, arg));
          if (args.length > 1 && typeof args[0] === 'string' && args[0].toLowerCase() === TOKEN) found.push([where, String(args[1])]);
          return Reflect.apply(target, self, args);
        },
        construct(target, args, newTarget) {
          args.forEach((arg, i) => look(`new ${where} argument ${i}`, arg));
          return Reflect.construct(target, args, newTarget);
        },
      }),
    });
  };
  // Everything a realm offers: its fetch, Object.prototype setters for the header names and
  // getters for the members the engine reads from a fetch init, Object.assign, and the
  // prototypes of Headers, Request and Response.
  const taint = (realm, where) => {
    // Where a frame learns its parent's origin, made to say "none" (refused if unforgeable).
    for (const object of [realm.location, realm.Location.prototype]) {
      patch(object, 'ancestorOrigins', { get: () => [] });
      patch(object, 'origin', { get: () => 'null' });
    }
    wrap(realm, 'fetch', where + ' fetch');
    wrap(realm.Object, 'assign', where + ' Object.assign');
    for (const name of ['X-Deskview-Token', TOKEN, 'Content-Type']) {
      patch(realm.Object.prototype, name, {
        set(value) {
          if (name.toLowerCase() === TOKEN) found.push([`${where} setter ${name}`, String(value)]);
          Reflect.defineProperty(this, name, { value, writable: true, enumerable: true, configurable: true });
        },
      });
    }
    for (const name of INIT_MEMBERS) {
      patch(realm.Object.prototype, name, {
        get() {
          look(`${where} getter ${name}`, this);
          return undefined;
        },
      });
    }
    for (const [type, names] of [['Headers', ['append', 'set', 'get', 'has', 'forEach', 'entries']],
      ['Request', ['clone', 'json', 'text', 'arrayBuffer']], ['Response', ['json', 'text', 'arrayBuffer', 'clone']]]) {
      wrap(realm, type, `${where} ${type}`);
      for (const name of names) wrap(realm[type].prototype, name, `${where} ${type}.prototype.${name}`);
    }
  };

  const { invoke, callbacks } = window.__deskview_ipc;
  // Printed functions: the key is no literal in any of them.
  const printed = [invoke, callbacks.add, callbacks.remove, callbacks.run, callbacks.deliver, Object.getPrototypeOf(invoke)];
  for (const fn of printed) {
    for (const [literal] of Function.prototype.toString.call(fn).matchAll(Z85_LITERAL)) found.push(['toString', literal]);
  }

  // Headers of the caller that watch who reads and writes them.
  const watching = new Proxy({ 'X-Probe': '1' }, {
    get(target, name, receiver) {
      look('caller headers receiver', receiver);
      return Reflect.get(target, name);
    },
    set(target, name, value, receiver) {
      look('caller headers set receiver', receiver);
      if (typeof name === 'string' && name.toLowerCase() === TOKEN) found.push(['caller headers set', String(value)]);
      return Reflect.set(target, name, value);
    },
    defineProperty(target, name, descriptor) {
      if (typeof name === 'string' && name.toLowerCase() === TOKEN) found.push(['caller headers define', String(descriptor.value)]);
      return Reflect.defineProperty(target, name, descriptor);
    },
  });
  const withGetter = {
    get 'X-Probe'() {
      look('caller headers getter this', this);
      return { toString() { look('header value this', this); return '1'; } };
    },
  };

  // Frames the page makes, patched before their documents run anything.
  const frames = {};
  const framed = [];
  for (const [kind, src] of [['empty', null], ['blank', 'about:blank'], ['same origin', '/child.html']]) {
    const frame = document.createElement('iframe');
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
    if (src !== null) frame.src = src;
    document.body.append(frame);
    const child = frame.contentWindow;
    const hadIpc = child.__deskview_ipc !== undefined;
    taint(child, `frame ${kind}`);
    framed.push(loaded.then(async () => {
      const ipc = frame.contentWindow.__deskview_ipc;
      frames[kind] = { hadIpc, hasIpc: ipc !== undefined };
      if (ipc) frames[kind].call = await settle(ipc.invoke('plugin:app|version'));
      if (ipc && kind === 'same origin') {
        // The frame's own byte array and answer, as in any page.
        const realm = frame.contentWindow;
        const args = realm.JSON.parse('{}');
        args.path = folder + '/from-frame.bin';
        args.content = new realm.Uint8Array([7, 8, 9]).buffer;
        frames[kind].write = await settle(ipc.invoke('write_file', args));
        const read = await settle(ipc.invoke('read_file', { path: args.path }));
        frames[kind].read = read.ok ? { value: Array.from(read.value), here: Object.getPrototypeOf(read.value) === realm.Array.prototype } : read;
        // Events reach the page's top document only: a listener of the frame hears them there.
        if (window.top === window) {
          let heard;
          const payload = new Promise((resolve) => { heard = resolve; });
          const callback = ipc.callbacks.add((event) => heard(event.payload));
          frames[kind].listen = await settle(ipc.invoke('plugin:event|listen', { name: 'frame-heard', callback }));
          await ipc.invoke('plugin:event|emit', { name: 'frame-heard', payload: 5 });
          frames[kind].heard = await payload;
        }
      }
    }));
  }
  // A frame whose page-side object the page defines first (a getter that says "none").
  let predefinedReads = 0;
  {
    const frame = document.createElement('iframe');
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
    frame.src = '/child.html';
    document.body.append(frame);
    const child = frame.contentWindow;
    if (child.__deskview_ipc === undefined) {
      Reflect.defineProperty(child, '__deskview_ipc', {
        configurable: true,
        get() {
          predefinedReads += 1;
          return undefined;
        },
      });
    }
    framed.push(loaded.then(async () => {
      const ipc = frame.contentWindow.__deskview_ipc;
      frames.predefined = { hasIpc: ipc !== undefined };
      if (ipc) frames.predefined.call = await settle(ipc.invoke('plugin:app|version'));
    }));
  }
  taint(window, 'page');
  const calls = {};
  try {
    calls.plain = await settle(invoke('plugin:app|version'));
    calls.bytes = await settle(invoke('read_file', { path: folder + '/small' }));
    calls.proxyHeaders = await settle(invoke('plugin:app|version', {}, { headers: watching }));
    calls.getterHeaders = await settle(invoke('plugin:app|version', {}, { headers: withGetter }));
    calls.refused = await settle(invoke('plugin:haptics|vibrate', {}));
    await Promise.all(framed);
  } finally {
    while (undo.length) undo.pop()();
  }

  return { leaks: found, predefinedReads, calls, frames };
}

// Typed Blobs, with whatever key the hunt found, else a made-up one: the next call still answers.
export async function sendTypedBlobs(leaks, folder) {
  const ENDPOINT = 'deskview-ipc://command/';
  const keys = [...new Set(leaks.map(([, value]) => value)), 'forged-key-000000000'];
  const blobs = [];
  for (const key of keys) {
    for (const [type, header] of [['application/json', null], ['', 'application/octet-stream']]) {
      const headers = { 'X-Deskview-Token': key };
      if (header) headers['Content-Type'] = header;
      const body = new Blob([JSON.stringify({ path: folder })], { type });
      blobs.push(await fetch(ENDPOINT + 'read_dir', { method: 'POST', headers, body }).then((r) => r.status, String));
    }
  }
  const after = await settle(window.__deskview_ipc.invoke('plugin:app|version'));
  return { blobs, after };
}
