// The page-side API of the deskview shell, for pages that import it:
//
//   import { invoke, listen, emit } from '/page-api.mjs';
//
// Everything goes through window.__deskview_ipc, which the shell defines at document start in
// every frame. Only the application's own pages (http://localhost:3000 and the shell's own
// origin) reach anything; other pages are refused with "Command {} not allowed by ACL".

// --- core ---

const ipc = () => {
  const bridge = window.__deskview_ipc;
  if (!bridge) throw new Error('not running inside the desktop program');
  return bridge;
};

/**
 * Calls a command and resolves with its answer, or rejects with the rejection value (for a
 * workspace command's failure, its error text).
 *
 * Workspace commands (the program's own):
 * - `read_dir` {path} -> FileEntry[]: {name, path, is_dir, size, extension}, folders first
 * - `read_file` {path} -> number[] (the bytes)
 * - `write_file` {path, content: Uint8Array | number[]} -> null (creates missing folders)
 * - `create_directory` {path} -> null
 * - `delete_path` {path} -> null (a folder with everything inside; a link, never its target)
 * - `rename_path` {from, to} -> null (replaces an existing file)
 * - `get_file_url` {path} -> string ("file://" + path)
 * - `watch_directory` {path} -> null; changes arrive as "fs-change" events {kind, paths}
 *
 * @param {string} command a workspace command or "plugin:<service>|<command>"
 * @param {object|ArrayBuffer|ArrayBufferView|number[]} [args] JSON arguments, or raw bytes
 * @returns {Promise<any>}
 */
export function invoke(command, args = {}, options = {}) {
  return ipc().invoke(command, args, options);
}

/**
 * Listens for an event sent to this page ("fs-change", or one a page emits).
 * @param {string} name letters, digits, "-", "/", ":" and "_"
 * @param {(event: {name: string, listener: number, payload: any}) => void} handler
 * @returns {Promise<() => Promise<void>>} resolves with a function that stops listening
 */
export async function listen(name, handler) {
  const bridge = ipc();
  const callback = bridge.callbacks.add(handler);
  let listener;
  try {
    listener = await bridge.invoke('plugin:event|listen', { name, callback });
  } catch (error) {
    bridge.callbacks.remove(callback);
    throw error;
  }
  return async () => {
    bridge.callbacks.remove(callback);
    await bridge.invoke('plugin:event|unlisten', { name, listener });
  };
}

/**
 * Sends an event to the listeners of every web view.
 * @param {string} name
 * @param {any} [payload]
 * @returns {Promise<null>}
 */
export function emit(name, payload) {
  return ipc().invoke('plugin:event|emit', { name, payload });
}

/**
 * Sends an event to the listeners of the web views labelled `label` only.
 * @param {string} label
 * @param {string} name
 * @param {any} [payload]
 */
export function emitTo(label, name, payload) {
  return ipc().invoke('plugin:event|emit_to', { label, name, payload });
}

// --- plugins ---

// --- services ---
