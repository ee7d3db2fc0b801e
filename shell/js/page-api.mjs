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

// Each service command is also reachable as invoke('plugin:<service>|<command>', args). Sizes
// and positions are physical pixels: logical ones times the window's scale factor. Commands
// that name a window or web view take {label} and use the calling one without it; an unknown
// label rejects with 'window "<label>" not found' / 'webview "<label>" not found'. Bad
// arguments reject with "invalid args `<key>` for command `<command>`: <reason>".

/**
 * What the application says about itself.
 */
export const app = {
  /** @returns {Promise<string>} "VESKA" */
  name: () => invoke('plugin:app|name'),
  /** @returns {Promise<string>} "0.1.0" */
  version: () => invoke('plugin:app|version'),
  /** @returns {Promise<string>} the application identifier, "ai.veska.desktop.app" */
  identifier: () => invoke('plugin:app|identifier'),
  /** @returns {Promise<string>} the version of the deskview shell */
  runtimeVersion: () => invoke('plugin:app|runtime_version'),
  /** @returns {Promise<null>} null: this build is not packaged */
  bundleType: () => invoke('plugin:app|bundle_type'),
  /**
   * Registers a page callback for an application-level event. This desktop raises none yet;
   * the listener is kept until it is removed.
   * @param {{event: string, handler: number}} args handler: a callback id from
   *   window.__deskview_ipc.callbacks.add
   * @returns {Promise<number>} the listener id
   */
  registerListener: (args) => invoke('plugin:app|register_listener', args),
  /**
   * @param {{event: string, id: number}} args
   * @returns {Promise<null>} rejects "no listener <id> for the event <event>" for an unknown one
   */
  removeListener: (args) => invoke('plugin:app|remove_listener', args),
};

/**
 * @typedef {{width: number, height: number}} PhysicalSize
 * @typedef {{x: number, y: number}} PhysicalPosition
 * @typedef {{name: string|null, size: PhysicalSize, position: PhysicalPosition,
 *            scaleFactor: number, workArea: {position: PhysicalPosition, size: PhysicalSize}}} Monitor
 *   name: the monitor's model as the desktop reports it (null when unknown)
 */

/**
 * The application's windows and the monitors; read-only, apart from maximizing.
 * Every command takes an optional {label}.
 */
export const appWindow = {
  /** @returns {Promise<string>} */
  title: (args = {}) => invoke('plugin:window|title', args),
  /** @returns {Promise<string[]>} the labels of the open windows */
  getAllWindows: () => invoke('plugin:window|get_all_windows'),
  /** @returns {Promise<number>} */
  scaleFactor: (args = {}) => invoke('plugin:window|scale_factor', args),
  /** @returns {Promise<PhysicalSize>} the client area, without the frame */
  innerSize: (args = {}) => invoke('plugin:window|inner_size', args),
  /** @returns {Promise<PhysicalSize>} the window with its frame */
  outerSize: (args = {}) => invoke('plugin:window|outer_size', args),
  /** @returns {Promise<PhysicalPosition>} the client area's top left corner on the screen */
  innerPosition: (args = {}) => invoke('plugin:window|inner_position', args),
  /** @returns {Promise<PhysicalPosition>} the frame's top left corner on the screen */
  outerPosition: (args = {}) => invoke('plugin:window|outer_position', args),
  // Each answers a boolean: is_fullscreen, is_minimized, is_maximized, is_focused,
  // is_decorated, is_resizable, is_maximizable (= resizable), is_minimizable, is_closable,
  // is_visible, is_enabled, is_always_on_top.
  /** @returns {Promise<boolean>} */
  isMaximized: (args = {}) => invoke('plugin:window|is_maximized', args),
  /** @returns {Promise<Monitor|null>} the monitor that holds the window */
  currentMonitor: (args = {}) => invoke('plugin:window|current_monitor', args),
  /** @returns {Promise<Monitor|null>} */
  primaryMonitor: () => invoke('plugin:window|primary_monitor'),
  /** @returns {Promise<Monitor[]>} */
  availableMonitors: () => invoke('plugin:window|available_monitors'),
  /**
   * @param {{x: number, y: number}} args a point of the screen, physical pixels
   * @returns {Promise<Monitor|null>} null when no monitor holds the point
   */
  monitorFromPoint: (args) => invoke('plugin:window|monitor_from_point', args),
  /** @returns {Promise<PhysicalPosition>} the pointer on the screen */
  cursorPosition: (args = {}) => invoke('plugin:window|cursor_position', args),
  /** @returns {Promise<'light'|'dark'>} from the desktop's GTK setting and theme name */
  theme: (args = {}) => invoke('plugin:window|theme', args),
  /**
   * Maximizes the window, or restores it when it is maximized; does nothing to a window that
   * cannot be resized. The window manager applies it a moment later.
   * @returns {Promise<null>}
   */
  toggleMaximize: (args = {}) => invoke('plugin:window|internal_toggle_maximize', args),
};

/**
 * The web views. Commands that name one take an optional {label}.
 */
export const webview = {
  /** @returns {Promise<{label: string, windowLabel: string}[]>} */
  getAllWebviews: () => invoke('plugin:webview|get_all_webviews'),
  /** @returns {Promise<PhysicalPosition>} inside its window's client area (below a menu bar) */
  position: (args = {}) => invoke('plugin:webview|webview_position', args),
  /** @returns {Promise<PhysicalSize>} */
  size: (args = {}) => invoke('plugin:webview|webview_size', args),
  /** Opens the web inspector, or closes it. @returns {Promise<null>} */
  toggleDevtools: (args = {}) => invoke('plugin:webview|internal_toggle_devtools', args),
};

/**
 * Base directories and path operations on "/" paths. The operations are lexical: nothing is
 * read from disk and ".." removes the part before it. A path with a NUL byte is refused.
 */
export const path = {
  /**
   * @param {{directory: string|number, path?: string}} args directory by name (any letter
   *   case) or number: audio 1, cache 2, config 3, data 4, localData 5, document 6,
   *   download 7, picture 8, public 9, video 10, resource 11, temp 12, appConfig 13,
   *   appData 14, appLocalData 15, appCache 16, appLog 17, desktop 18, executable 19, font 20,
   *   home 21, runtime 22, template 23, log 24. The app* folders are the system folder joined
   *   with the identifier. path: relative, normalized, and not leading out of the directory.
   * @returns {Promise<string>} rejects "the <name> directory is not available on this system"
   *   when the system has none (runtime without XDG_RUNTIME_DIR)
   */
  resolveDirectory: (args) => invoke('plugin:path|resolve_directory', args),
  /**
   * @param {{paths: string[]}} args read from the right until one is absolute; the current
   *   folder goes in front when none is
   * @returns {Promise<string>} absolute, normalized, no trailing "/" except for "/"
   */
  resolve: (args) => invoke('plugin:path|resolve', args),
  /** @param {{path: string}} args @returns {Promise<string>} "a//b/../c/" -> "a/c/", "" -> "." */
  normalize: (args) => invoke('plugin:path|normalize', args),
  /** @param {{paths: string[]}} args empty parts skipped @returns {Promise<string>} normalized */
  join: (args) => invoke('plugin:path|join', args),
  /** @param {{path: string}} args @returns {Promise<string>} "/a/b/" -> "/a", "a" -> "." */
  dirname: (args) => invoke('plugin:path|dirname', args),
  /**
   * @param {{path: string}} args
   * @returns {Promise<string>} with the dot: "a.tar.gz" -> ".gz"; "" for ".bashrc" or "a"
   */
  extname: (args) => invoke('plugin:path|extname', args),
  /**
   * @param {{path: string, ext?: string}} args ext: removed from the end unless it is the
   *   whole name
   * @returns {Promise<string>} rejects for "" and "/", which have no final component
   */
  basename: (args) => invoke('plugin:path|basename', args),
  /** @param {{path: string}} args @returns {Promise<boolean>} */
  isAbsolute: (args) => invoke('plugin:path|is_absolute', args),
};

/**
 * Images held by the shell under a resource id (for menu icons); release with
 * resources.close. Pixels are RGBA, 8 bits a channel, rows top to bottom.
 */
export const image = {
  /**
   * @param {{rgba: Uint8Array|number[], width: number, height: number}} args exactly
   *   width x height x 4 bytes
   * @returns {Promise<number>} the resource id
   */
  new: (args) => invoke('plugin:image|new', args),
  /** @param {{bytes: Uint8Array|number[]}} args PNG or JPEG data @returns {Promise<number>} */
  fromBytes: (args) => invoke('plugin:image|from_bytes', args),
  /** @param {{path: string}} args a PNG or JPEG file @returns {Promise<number>} */
  fromPath: (args) => invoke('plugin:image|from_path', args),
  /** @param {{rid: number}} args @returns {Promise<number[]>} */
  rgba: (args) => invoke('plugin:image|rgba', args),
  /** @param {{rid: number}} args @returns {Promise<PhysicalSize>} */
  size: (args) => invoke('plugin:image|size', args),
};

/**
 * Anything held by a resource id: images, menus and menu items, open files.
 */
export const resources = {
  /**
   * @param {{rid: number}} args
   * @returns {Promise<null>} rejects "no resource with the id <rid>" for an unknown id
   */
  close: (args) => invoke('plugin:resources|close', args),
};

/**
 * Menus: a window's menu bar and pop-up menus, built from nodes the shell holds by resource id.
 * When the user activates an item (not a Predefined one), every page listening receives the
 * event "menu-event" with the item's id as payload: listen('menu-event', ...).
 *
 * @typedef {'Menu'|'Submenu'|'MenuItem'|'Check'|'Icon'|'Predefined'} MenuKind
 * @typedef {{rid: number, id: string, kind: MenuKind}} MenuNode id: the page's own, or
 *   the resource id as text
 * @typedef {{id?: string, text?: string, enabled?: boolean, checked?: boolean,
 *   accelerator?: string|null, icon?: number|null, item?: string, items?: number[]}} MenuOptions
 *   checked: Check items; accelerator: MenuItem, Check and Icon items, e.g. "Ctrl+S",
 *   "CmdOrCtrl+Shift+Z", "Alt+F4"; icon: an image's resource id; item (Predefined, required):
 *   "Separator", "Undo", "Redo", "Cut", "Copy", "Paste", "SelectAll", "Minimize", "Maximize",
 *   "Fullscreen", "CloseWindow", "Quit" (the shell performs them); items: resource ids of
 *   the nodes a Menu or Submenu holds
 */
export const menu = {
  /** @param {{kind: MenuKind, options?: MenuOptions}} args @returns {Promise<MenuNode>} */
  new: (args) => invoke('plugin:menu|new', args),
  /**
   * A menu bar with File, Edit, View and Window submenus of Predefined items.
   * @returns {Promise<MenuNode>}
   */
  createDefault: () => invoke('plugin:menu|create_default'),
  /**
   * Adds nodes to a Menu or Submenu. A Menu goes into nothing, and a submenu not into itself;
   * no menu draws more than 10000 items, a submenu held in several places counted each time.
   * @param {{rid: number, items: number|number[]}} args @returns {Promise<null>}
   */
  append: (args) => invoke('plugin:menu|append', args),
  /** @param {{rid: number, items: number|number[]}} args @returns {Promise<null>} */
  prepend: (args) => invoke('plugin:menu|prepend', args),
  /** @param {{rid: number, items: number|number[], position: number}} args @returns {Promise<null>} */
  insert: (args) => invoke('plugin:menu|insert', args),
  /** @param {{rid: number, item: number}} args @returns {Promise<null>} */
  remove: (args) => invoke('plugin:menu|remove', args),
  /** @param {{rid: number, position: number}} args @returns {Promise<MenuNode|null>} the removed one */
  removeAt: (args) => invoke('plugin:menu|remove_at', args),
  /** @param {{rid: number}} args @returns {Promise<MenuNode[]>} */
  items: (args) => invoke('plugin:menu|items', args),
  /** @param {{rid: number, id: string}} args searched depth first @returns {Promise<MenuNode|null>} */
  get: (args) => invoke('plugin:menu|get', args),
  /**
   * Opens a Menu or Submenu over a window, closing the pop-up menu open before.
   * @param {{rid: number, window?: string, at?: {x: number, y: number}}} args at: physical
   *   pixels from the client area's top left corner, each clamped to +-2^24; the pointer's
   *   place without it
   * @returns {Promise<null>} once it is open
   */
  popup: (args) => invoke('plugin:menu|popup', args),
  /**
   * Shows a Menu as the window's menu bar, above the page (the web view becomes shorter).
   * @param {{rid: number, window?: string}} args @returns {Promise<null>}
   */
  setAsWindowMenu: (args) => invoke('plugin:menu|set_as_window_menu', args),
  /** @param {{rid: number}} args @returns {Promise<string>} */
  text: (args) => invoke('plugin:menu|text', args),
  /** @param {{rid: number, text: string}} args @returns {Promise<null>} */
  setText: (args) => invoke('plugin:menu|set_text', args),
  /** @param {{rid: number}} args @returns {Promise<boolean>} */
  isEnabled: (args) => invoke('plugin:menu|is_enabled', args),
  /** @param {{rid: number, enabled: boolean}} args @returns {Promise<null>} */
  setEnabled: (args) => invoke('plugin:menu|set_enabled', args),
  /** @param {{rid: number, accelerator: string|null}} args @returns {Promise<null>} */
  setAccelerator: (args) => invoke('plugin:menu|set_accelerator', args),
  /** @param {{rid: number}} args a Check item @returns {Promise<boolean>} */
  isChecked: (args) => invoke('plugin:menu|is_checked', args),
  /** @param {{rid: number, checked: boolean}} args @returns {Promise<null>} */
  setChecked: (args) => invoke('plugin:menu|set_checked', args),
  /** @param {{rid: number, icon: number|null}} args an Icon item @returns {Promise<null>} */
  setIcon: (args) => invoke('plugin:menu|set_icon', args),
  // set_as_app_menu, set_as_windows_menu_for_nsapp and set_as_help_menu_for_nsapp reject:
  // "<command> is not available on this platform: it is macOS only".
};

// tray: the eleven tray commands are granted, but this shell has no tray service; each call
// rejects with "plugin tray not found".
