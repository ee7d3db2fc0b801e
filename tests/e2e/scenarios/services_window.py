"""The built-in services in the real window: app, window, path and image answers, and
maximizing and restoring through "internal_toggle_maximize"."""
import os
import subprocess
import threading

from harness import ROOT, PageServer, Program, check, check_equal


def geometry(window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
    size = next(line for line in out.splitlines() if "Geometry:" in line).split()[-1]
    width, height = size.split("x")
    return int(width), int(height)


def run(program, artifacts):
    proceed = threading.Event()

    def wait_for_test():
        proceed.wait(20)
        return b"{}", "application/json"

    icon = ROOT / "icons" / "32x32.png"
    routes = {"/proceed": wait_for_test, "/icon-path": lambda: (str(icon).encode(), "text/plain")}
    with PageServer("services_window", routes=routes) as page, \
            Program(program, artifacts) as app:
        basics = page.wait_step("basics")
        check_equal(basics["name"], {"ok": "VESKA"}, "app|name")
        check_equal(basics["version"], {"ok": "0.1.0"}, "app|version")
        check_equal(basics["identifier"], {"ok": "ai.veska.desktop.app"}, "app|identifier")
        check_equal(basics["title"], {"ok": "VESKA"}, "window|title")
        check_equal(basics["titleByLabel"], {"ok": "VESKA"}, "window|title of main")
        check_equal(basics["missingWindow"], {"err": 'window "nope" not found'}, "an unknown label")
        scale = basics["scale"]["ok"]
        check_equal(basics["innerSize"], {"ok": {"width": 1400 * scale, "height": 900 * scale}},
                    "window|inner_size")
        check_equal(basics["windows"], {"ok": ["main"]}, "window|get_all_windows")
        check_equal(basics["join"], {"ok": "/srv/a/c/d.txt"}, "path|join")
        home = os.environ["HOME"]
        check_equal(basics["home"], {"ok": home}, "path|resolve_directory home")
        check_equal(basics["homeByNumber"], {"ok": home}, "path|resolve_directory 21")
        # The program runs with XDG_DATA_HOME in its private folder.
        check(basics["appData"]["ok"].endswith("/data/ai.veska.desktop.app/x/y.json")
              and basics["appData"]["ok"].startswith(str(app.home)), f"appData: {basics['appData']}")
        check("unknown directory" in basics["badDirectory"]["err"], f"bad directory: {basics['badDirectory']}")
        check_equal(basics["rgba"], {"ok": [255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0]},
                    "image|rgba after image|new")
        check_equal(basics["size"], {"ok": {"width": 3, "height": 1}}, "image|size")
        check("needs 12 bytes, got 11" in basics["tooShort"]["err"], f"short pixels: {basics['tooShort']}")
        check_equal(basics["png"], {"ok": [255, 0, 0, 255, 0, 0, 255, 255]}, "a PNG through image|from_bytes")
        check_equal(basics["jpeg"], {"ok": {"width": 2, "height": 1}}, "a JPEG through image|from_bytes")
        check_equal(basics["icon"], {"ok": {"width": 32, "height": 32}}, "image|from_path of icons/32x32.png")
        check_equal(basics["closed"], {"ok": None}, "resources|close")
        check("no image with the resource id" in basics["afterClose"].get("err", ""),
              f"the image after resources|close: {basics['afterClose']}")

        window = app.window_id()
        maximized = page.wait_step("maximized")
        check_equal(maximized["is"], {"ok": True}, "is_maximized after the first toggle")
        width, _ = geometry(window)
        check_equal(width, 1920, "window width on the 1920 pixel screen when maximized")
        check_equal(maximized["innerSize"]["ok"]["width"], 1920 * scale, "inner width when maximized")
        app.screenshot("services-maximized")
        proceed.set()

        restored = page.wait_step("restored")
        check_equal(restored["is"], {"ok": False}, "is_maximized after the second toggle")
        check_equal(restored["innerSize"], basics["innerSize"], "inner size after restoring")
        check_equal(geometry(window), (1400, 900), "window geometry after restoring")
        check_equal(app.close(), 0, "exit code")
