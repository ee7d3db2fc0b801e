import { invoke, listen } from '/page-api.mjs';

const $ = (id) => document.getElementById(id);
const state = { folder: '', entries: [], selected: null, open: null, watched: new Set() };

const join = (folder, name) => (folder.endsWith('/') ? folder + name : `${folder}/${name}`);
const parent = (path) => path.replace(/\/+$/, '').replace(/\/[^/]*$/, '') || '/';
const formatSize = (n) => (n < 1024 ? `${n} B` : n < 1 << 20 ? `${(n / 1024).toFixed(1)} KB` : `${(n / (1 << 20)).toFixed(1)} MB`);

function status(text, isError = false) {
  $('status').textContent = text;
  $('status').classList.toggle('error', isError);
}

function showFlags() {
  const flags = {
    __VESKA_DESKTOP__: window.__VESKA_DESKTOP__,
    __VESKA_NATIVE__: window.__VESKA_NATIVE__,
    __VESKA_PLATFORM__: window.__VESKA_PLATFORM__,
  };
  $('flags').replaceChildren(...Object.entries(flags).map(([name, value]) => {
    const item = document.createElement('li');
    item.textContent = `${name} = ${value === undefined ? 'unset' : JSON.stringify(value)}`;
    item.classList.toggle('off', value === undefined);
    return item;
  }));
}

async function openFolder(folder) {
  try {
    const entries = await invoke('read_dir', { path: folder });
    state.folder = folder;
    state.entries = entries;
    state.selected = null;
    $('folder').value = folder;
    renderEntries();
    status(`${entries.length} entries`);
    if (!state.watched.has(folder)) {
      state.watched.add(folder);
      await invoke('watch_directory', { path: folder });
    }
  } catch (error) {
    status(String(error), true);
  }
}

function renderEntries() {
  $('entries').replaceChildren(...state.entries.map((entry) => {
    const item = document.createElement('li');
    item.className = entry.is_dir ? 'dir' : 'file';
    item.classList.toggle('selected', state.selected === entry);
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = entry.name;
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = entry.is_dir ? '' : formatSize(entry.size);
    item.append(name, size);
    item.addEventListener('click', () => select(entry));
    item.addEventListener('dblclick', () => (entry.is_dir ? openFolder(entry.path) : openFile(entry)));
    return item;
  }));
  $('rename').disabled = $('delete').disabled = !state.selected;
}

function select(entry) {
  state.selected = entry;
  renderEntries();
  if (!entry.is_dir) openFile(entry);
}

async function openFile(entry) {
  try {
    const bytes = await invoke('read_file', { path: entry.path });
    state.open = entry.path;
    $('file-name').textContent = entry.path;
    $('content').value = new TextDecoder().decode(new Uint8Array(bytes));
    $('content').disabled = false;
    $('save').disabled = false;
  } catch (error) {
    status(String(error), true);
  }
}

async function save() {
  try {
    await invoke('write_file', { path: state.open, content: new TextEncoder().encode($('content').value) });
    status(`Saved ${state.open}`);
  } catch (error) {
    status(String(error), true);
  }
}

async function act(what, action) {
  try {
    await action();
    status(what);
    await openFolder(state.folder);
  } catch (error) {
    status(String(error), true);
  }
}

function showChange({ payload }) {
  const item = document.createElement('li');
  const kind = document.createElement('span');
  kind.className = 'kind';
  kind.textContent = payload.kind;
  item.append(kind, ' ', payload.paths.join(', '));
  $('events').prepend(item);
  while ($('events').children.length > 200) $('events').lastChild.remove();
  // Keep the listing current when something changes in the folder on show.
  if (payload.paths.some((path) => parent(path) === state.folder.replace(/\/+$/, ''))) {
    clearTimeout(state.refresh);
    state.refresh = setTimeout(() => openFolder(state.folder), 150);
  }
}

async function start() {
  showFlags();
  // The flags are set once, shortly after the page starts; show them when they arrive.
  setTimeout(showFlags, 300);
  $('go').addEventListener('submit', (event) => {
    event.preventDefault();
    openFolder($('folder').value.trim());
  });
  $('up').addEventListener('click', () => openFolder(parent(state.folder)));
  $('save').addEventListener('click', save);
  $('new-file').addEventListener('click', () => {
    const name = prompt('New file name');
    if (name) act(`Created ${name}`, () => invoke('write_file', { path: join(state.folder, name), content: [] }));
  });
  $('new-folder').addEventListener('click', () => {
    const name = prompt('New folder name');
    if (name) act(`Created ${name}`, () => invoke('create_directory', { path: join(state.folder, name) }));
  });
  $('rename').addEventListener('click', () => {
    const entry = state.selected;
    const name = entry && prompt('New name', entry.name);
    if (name && name !== entry.name) {
      act(`Renamed to ${name}`, () => invoke('rename_path', { from: entry.path, to: join(state.folder, name) }));
    }
  });
  $('delete').addEventListener('click', () => {
    const entry = state.selected;
    if (entry && confirm(`Delete ${entry.name}?`)) act(`Deleted ${entry.name}`, () => invoke('delete_path', { path: entry.path }));
  });

  if (!window.__deskview_ipc) {
    status('Open this page in the VESKA desktop program to use the workspace.', true);
    return;
  }
  await listen('fs-change', showChange);
  const { folder } = await fetch('/start.json').then((r) => r.json());
  await openFolder(folder);
}

start();
