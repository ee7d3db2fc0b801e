"""Dialogs in a real window: each appears over the window, a key closes it, and the call
answers what the key chose; a cancelled file chooser answers null. Texts and lists past their
bounds are refused before any window appears, and the program goes on."""
import importlib.util
import json
import subprocess
import tempfile

from harness import HERE, PageServer, Program, check, check_equal, wait_for_window


def load_bus_module():
    location = importlib.util.spec_from_file_location("desktop_bus", HERE / "pages" / "plugins_desktop" / "desktop_bus.py")
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def press(title, key, app=None, screenshot=None):
    """Waits for the window titled `title`, focuses it and presses `key`."""
    window = wait_for_window(f"^{title}$")
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False, timeout=10)
    if screenshot:
        app.screenshot(screenshot)
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True, timeout=10)


def run(program, artifacts):
    bus_module = load_bus_module()
    with tempfile.TemporaryDirectory(prefix="veska-dialog-") as folder:
        routes = {"/setup": lambda: (json.dumps({"folder": folder}).encode(), "application/json")}
        with bus_module.PrivateBus(folder) as bus, PageServer("plugins_dialog", routes=routes) as page, \
                Program(program, artifacts, env=bus_module.program_env(bus)) as app:
            app.window_id()
            for step, error in (
                ("huge-title", "invalid args `title` for command `message`: expected a title of at most 1024 bytes, got 16777216 bytes"),
                ("huge-message", "invalid args `message` for command `message`: expected a message of at most 16384 bytes, got 1048576 bytes"),
                ("many-lines", "invalid args `message` for command `ask`: expected a message of at most 256 lines, got 8001"),
                ("many-filters", "invalid args `filters` for command `open`: expected at most 100 filters, got 20000"),
            ):
                check_equal(page.wait_step(step), {"step": step, "ok": False, "error": error}, step)
            for step, title, key, answer in (
                ("long-message", "Long message", "Return", None),
                ("message", "Export done", "Return", None),
                ("confirm", "Replace copy", "Return", True),
                ("ask", "Keep draft", "Escape", False),
                ("open", "Pick files", "Escape", None),
                ("save", "Save report", "Return", folder + "/report.txt"),
            ):
                press(title, key, app, screenshot=f"plugins-dialog-{step}" if step == "message" else None)
                check_equal(page.wait_step(step), {"step": step, "ok": True, "value": answer}, step)
            check_equal(app.close(), 0, "exit code")
            check("CRITICAL" not in app.stderr(), "GTK or GLib complained: " + app.stderr())
