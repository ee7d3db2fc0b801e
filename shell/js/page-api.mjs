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

// Each plugin command is also reachable as invoke('plugin:<plugin>|<command>', args); the
// wrappers below only name them. A failed call rejects with a text.

/**
 * Native dialogs, modal to the calling window. A call settles when its dialog closes; the page
 * keeps running meanwhile.
 *
 * @typedef {{name: string, extensions: string[]}} DialogFilter
 *   extensions without the dot ("png"); letter case does not matter; "*" for every file
 */
export const dialog = {
  /**
   * A message with one button.
   * @param {{message: string, title?: string, kind?: 'info'|'warning'|'error', okLabel?: string}} args
   *   title defaults to the product name
   * @returns {Promise<null>} when the dialog is closed, by any means
   */
  message: (args) => invoke('plugin:dialog|message', args),
  /**
   * A question with Yes and No buttons (labels replaceable).
   * @param {{message: string, title?: string, kind?: 'info'|'warning'|'error', okLabel?: string, cancelLabel?: string}} args
   * @returns {Promise<boolean>} true for Yes; false for No, Escape or closing the dialog
   */
  ask: (args) => invoke('plugin:dialog|ask', args),
  /**
   * Like `ask`, with OK and Cancel buttons.
   * @returns {Promise<boolean>} true for OK
   */
  confirm: (args) => invoke('plugin:dialog|confirm', args),
  /**
   * The system's file chooser, to pick existing files or folders.
   * @param {{title?: string, defaultPath?: string, directory?: boolean, multiple?: boolean,
   *          filters?: DialogFilter[]}} [args] defaultPath: a folder to start in, or a file to
   *   select
   * @returns {Promise<string|string[]|null>} the absolute path; an array of paths when
   *   `multiple`; null when cancelled
   */
  open: (args = {}) => invoke('plugin:dialog|open', args),
  /**
   * The system's file chooser, to name a file to write; asks before an existing file is replaced.
   * @param {{title?: string, defaultPath?: string, filters?: DialogFilter[]}} [args]
   *   defaultPath: a folder, or a file path whose name is proposed
   * @returns {Promise<string|null>} the chosen path (nothing is written), null when cancelled
   */
  save: (args = {}) => invoke('plugin:dialog|save', args),
};

/**
 * Desktop notifications through the desktop's notification server. A desktop asks no permission
 * and keeps no schedule, channels or list of shown notifications.
 *
 * @typedef {{title?: string, body?: string, icon?: string}} NotificationArgs
 *   title defaults to the product name; icon: an icon name or a file path
 */
export const notification = {
  /**
   * Shows a notification ("show" is the same command).
   * @param {NotificationArgs} args
   * @returns {Promise<null>} once the server took it; rejects when no notification server
   *   answers ("cannot show the notification: ...")
   */
  notify: (args) => invoke('plugin:notification|notify', args),
  show: (args) => invoke('plugin:notification|show', args),
  /**
   * Shows several notifications in order; stops at the first failure.
   * @param {{notifications: NotificationArgs[]}} args
   * @returns {Promise<null>}
   */
  batch: (args) => invoke('plugin:notification|batch', args),
  /** @returns {Promise<true>} */
  isPermissionGranted: () => invoke('plugin:notification|is_permission_granted'),
  /** @returns {Promise<'granted'>} */
  requestPermission: () => invoke('plugin:notification|request_permission'),
  /** @returns {Promise<'granted'>} */
  permissionState: () => invoke('plugin:notification|permission_state'),
  /** @returns {Promise<{display: 'granted'}>} */
  checkPermissions: () => invoke('plugin:notification|check_permissions'),
  /** @returns {Promise<[]>} nothing is ever scheduled */
  getPending: () => invoke('plugin:notification|get_pending'),
  /** @returns {Promise<[]>} the desktop does not tell which notifications are on screen */
  getActive: () => invoke('plugin:notification|get_active'),
  /** @returns {Promise<[]>} a desktop has no channels */
  listChannels: () => invoke('plugin:notification|list_channels'),
  // Accepted and answered with null; they change nothing on a desktop:
  // cancel, remove_active, register_action_types, register_listener, create_channel,
  // delete_channel.
};

/**
 * Hands addresses and files to the desktop.
 */
export const opener = {
  /**
   * Opens an address with the desktop's default handler (browser, mail program, dialer).
   * Only "http://", "https://", "mailto:" and "tel:" addresses are opened; anything else, and
   * every call that names a program, is refused ("Not allowed to open url <url>").
   * @param {{url: string}} args
   * @returns {Promise<null>} once the handler started; rejects with the desktop's reason
   *   otherwise (for example no handler for the scheme)
   */
  openUrl: (args) => invoke('plugin:opener|open_url', args),
  /**
   * Shows a file or folder selected in the file manager; opens its folder when no file manager
   * offers that.
   * @param {{path: string}} args an absolute path that exists ("no item to reveal at <path>")
   * @returns {Promise<null>}
   */
  revealItemInDir: (args) => invoke('plugin:opener|reveal_item_in_dir', args),
};
// Links: at the start of every page a script sends a click on a link with target "_blank", or
// a click with Ctrl or Shift held, to `openUrl` when the address is http(s), mailto or tel
// (primary button only; Meta or Alt held, or a click the page cancelled, is left alone).

/**
 * Files and folders. Every path must be absolute and allowed by the plugin's path scope, checked
 * before anything is touched; this program grants no path, so every call is refused with
 * "forbidden path: <path>". Failed operations reject with the system's message, e.g.
 * "No such file or directory (os error 2)". Bytes travel as arrays of numbers 0-255 (a
 * Uint8Array argument is sent as one).
 */
export const fs = {
  /** @param {{path: string}} args @returns {Promise<boolean>} false for a dangling link */
  exists: (args) => invoke('plugin:fs|exists', args),
  /**
   * @param {{path: string, recursive?: boolean, mode?: number}} args mode: permission bits
   * @returns {Promise<null>}
   */
  mkdir: (args) => invoke('plugin:fs|mkdir', args),
  /**
   * Opens a file and answers an id for `write`; close it with plugin:resources|close {rid}.
   * @param {{path: string, read?: boolean, write?: boolean, append?: boolean, truncate?: boolean,
   *          create?: boolean, createNew?: boolean, mode?: number}} args read when none of
   *   read, write and append is set
   * @returns {Promise<number>}
   */
  open: (args) => invoke('plugin:fs|open', args),
  /**
   * @param {{path: string}} args
   * @returns {Promise<{name: string, isDirectory: boolean, isFile: boolean, isSymlink: boolean}[]>}
   *   by name; a link reports what it points to
   */
  readDir: (args) => invoke('plugin:fs|read_dir', args),
  /** @param {{path: string}} args @returns {Promise<number[]>} */
  readFile: (args) => invoke('plugin:fs|read_file', args),
  /** @param {{path: string}} args @returns {Promise<string>} invalid UTF-8 becomes U+FFFD */
  readTextFile: (args) => invoke('plugin:fs|read_text_file', args),
  /**
   * Starts reading a text file line by line.
   * @param {{path: string}} args @returns {Promise<number>} the reader's id
   */
  readTextFileLines: (args) => invoke('plugin:fs|read_text_file_lines', args),
  /**
   * @param {{rid: number}} args
   * @returns {Promise<string|null>} the next line without its "\n" or "\r\n"; null after the
   *   last one, when the reader is gone
   */
  readTextFileLinesNext: (args) => invoke('plugin:fs|read_text_file_lines_next', args),
  /**
   * @param {{path: string, recursive?: boolean}} args a folder must be empty unless recursive;
   *   links are removed, never followed
   * @returns {Promise<null>}
   */
  remove: (args) => invoke('plugin:fs|remove', args),
  /** @param {{oldPath: string, newPath: string}} args replaces a file at newPath @returns {Promise<null>} */
  rename: (args) => invoke('plugin:fs|rename', args),
  /**
   * @param {{path: string}} args follows links, except for isSymlink
   * @returns {Promise<{isFile: boolean, isDirectory: boolean, isSymlink: boolean, size: number,
   *   mtime: number, atime: number, ctime: number, mode: number, readonly: boolean, uid: number,
   *   gid: number, ino: number, dev: number, nlink: number}>} times in ms since 1970
   */
  stat: (args) => invoke('plugin:fs|stat', args),
  /**
   * @param {{rid: number, data: Uint8Array|number[]}} args rid from `open`
   * @returns {Promise<number>} the count of bytes written
   */
  write: (args) => invoke('plugin:fs|write', args),
  /**
   * Writes a whole file: created when missing, replaced otherwise.
   * @param {{path: string, data: Uint8Array|number[], append?: boolean, create?: boolean,
   *          createNew?: boolean, mode?: number}} args
   * @returns {Promise<null>}
   */
  writeFile: (args) => invoke('plugin:fs|write_file', args),
};

// haptics: "impact_feedback", "notification_feedback", "selection_feedback" and "vibrate"
// exist, but no page is granted them ("Command plugin:haptics|vibrate not allowed by ACL"); the
// plugin itself answers "haptic feedback is not available on this device".

// --- services ---
