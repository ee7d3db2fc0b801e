"""Every granted key from a local page passes the capability gate; a sample of ungranted keys
does not. Calls that would open a dialog, the inspector or another program, or change the
window, get a buffer for arguments, which every command refuses."""
import json

from harness import PageServer, Program, check, check_equal

GRANTED = {
    "app": "bundle_type identifier name register_listener remove_listener runtime_version version",
    "dialog": "ask confirm message open save",
    "event": "emit emit_to listen unlisten",
    "fs": "exists mkdir open read_dir read_file read_text_file read_text_file_lines "
          "read_text_file_lines_next remove rename scope-app-index scope-app-recursive stat write "
          "write_file",
    "image": "from_bytes from_path new rgba size",
    "menu": "append create_default get insert is_checked is_enabled items new popup prepend remove "
            "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
            "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text",
    "notification": "batch cancel check_permissions create_channel delete_channel get_active "
                    "get_pending is_permission_granted list_channels notify permission_state "
                    "register_action_types register_listener remove_active request_permission show",
    "opener": "open_url reveal_item_in_dir",
    "path": "basename dirname extname is_absolute join normalize resolve resolve_directory",
    "resources": "close",
    "tray": "get_by_id new remove_by_id set_icon set_icon_as_template set_menu "
            "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
    "webview": "get_all_webviews internal_toggle_devtools webview_position webview_size",
    "window": "available_monitors current_monitor cursor_position get_all_windows inner_position "
              "inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated "
              "is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable "
              "is_minimized is_resizable is_visible monitor_from_point outer_position outer_size "
              "primary_monitor scale_factor theme title",
}

# Would show something or act on the desktop with empty arguments.
WITH_BYTES = {"plugin:dialog|" + c for c in GRANTED["dialog"].split()} | {
    "plugin:notification|" + c for c in GRANTED["notification"].split()} | {
    "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir", "plugin:window|internal_toggle_maximize",
    "plugin:webview|internal_toggle_devtools", "plugin:menu|popup", "plugin:fs|write",
    "plugin:fs|write_file", "plugin:fs|mkdir", "plugin:fs|remove", "plugin:fs|rename"}

UNGRANTED = ["plugin:window|close", "plugin:window|maximize", "plugin:window|set_title",
             "plugin:window|toggle_maximize", "plugin:window|set_size", "plugin:window|start_dragging",
             "plugin:webview|create_webview", "plugin:webview|print", "plugin:webview|set_webview_zoom",
             "plugin:app|app_hide", "plugin:app|default_window_icon", "plugin:app|set_app_theme",
             "plugin:fs|copy_file", "plugin:fs|watch", "plugin:haptics|vibrate", "plugin:opener|open_path",
             "plugin:tray|remove"]


def granted_keys():
    return sorted(f"plugin:{service}|{command}" for service, commands in GRANTED.items()
                  for command in commands.split())


def run(program, artifacts):
    keys = granted_keys()
    check_equal(len(keys), 126, "granted keys")
    plan = [{"key": k, "args": "bytes" if k in WITH_BYTES else {}} for k in keys + UNGRANTED]
    routes = {"/plan.json": lambda: (json.dumps(plan).encode(), "application/json")}
    with PageServer("services_sweep", routes=routes) as page, Program(program, artifacts) as app:
        answers = page.wait_step("sweep", timeout=60)["answers"]
        (app.artifacts / "services-sweep.json").write_text(json.dumps(answers, indent=1))
        for key in keys:
            err = answers[key].get("err")
            check(not (isinstance(err, str) and err.endswith("not allowed by ACL")),
                  f"{key} refused by the gate: {err}")
            if key.startswith("plugin:tray|"):
                check_equal(err, "plugin tray not found", key)
        for name in ("scope-app-index", "scope-app-recursive"):
            check_equal(answers["plugin:fs|" + name], {"err": f"Command {name} not found"}, name)
        for key in UNGRANTED:
            check_equal(answers[key], {"err": f"Command {key} not allowed by ACL"}, key)
        check_equal(app.close(), 0, "exit code")
