"""Start-up in a real window: the development address as configured, page flags in the first
document only, the window's title and size, and exit code 0 when the window is closed."""
import subprocess

from harness import PageServer, Program, check, check_equal


def run(program, artifacts):
    with PageServer("startup") as page, Program(program, artifacts) as app:
        first = page.wait_step("first")
        # The development address exactly, "index.html" not appended. The server answers "/" and
        # "/index.html" alike, so only the request itself shows which one was asked for.
        check_equal(page.requests[:1], ["/"], "the first page the window requested")
        check_equal(first["href"], "http://localhost:3000/", "the first document's address")
        check_equal((first["desktop"], first["native"], first["platform"]), (True, True, "deskview"),
                    "page flags in the first document")
        check_equal((first["width"], first["height"]), (1400, 900), "inner size")
        check_equal(first["ipc"], "object", "__deskview_ipc")
        check_equal(first["windowLabel"], "main", "window label")
        check_equal(first["friendlyGlobal"], False, "window.Deskview published")

        again = page.wait_step("after-reload")
        check_equal((again["desktop"], again["native"], again["platform"]), (None, None, None),
                    "page flags after a reload")

        profile = app.home / "data" / "ai.veska.desktop.app"
        check(profile.is_dir(), f"the web view's profile folder {profile} was not created")

        window = app.window_id()
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()
        check_equal(name, "VESKA", "window title")
        app.screenshot("startup")
        check_equal(app.close(), 0, "exit code after closing the window")
        check("invoke key" not in app.stderr(), "unexpected output: " + app.stderr())
