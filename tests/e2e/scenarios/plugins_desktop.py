"""The desktop-facing plugins in a real window: new-window and Ctrl-clicked links reach the
desktop's default handler, other links stay with the page, a notification reaches a
notification server, a file is shown in the file manager, and refused commands say why."""
import importlib.util
import pathlib
import subprocess
import tempfile
import time

from harness import HERE, PageServer, Program, check, check_equal

HANDLER = "veska-test-opener.desktop"


def load_bus_module():
    location = importlib.util.spec_from_file_location("desktop_bus", HERE / "pages" / "plugins_desktop" / "desktop_bus.py")
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def default_handler(root):
    """XDG folders in which a test entry handles https, http and mailto by recording its argument."""
    data, config, opened = root / "data", root / "config", root / "opened.txt"
    (data / "applications").mkdir(parents=True)
    config.mkdir()
    recorder = root / "record.sh"
    recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    recorder.chmod(0o755)
    (data / "applications" / HANDLER).write_text(
        "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
        f"Exec={recorder} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n")
    (config / "mimeapps.list").write_text(
        "[Default Applications]\n" + "".join(
            f"x-scheme-handler/{scheme}={HANDLER}\n" for scheme in ("https", "http", "mailto")))
    return {"XDG_DATA_HOME": str(data), "XDG_CONFIG_HOME": str(config)}, opened


def opened_lines(path, count, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        lines = path.read_text().splitlines() if path.exists() else []
        if len(lines) >= count or time.monotonic() > deadline:
            return lines
        time.sleep(0.05)


def click(window, point, *, ctrl=False):
    keys_down = ["keydown", "ctrl"] if ctrl else []
    keys_up = ["keyup", "ctrl"] if ctrl else []
    subprocess.run(["xdotool", *keys_down, "mousemove", "--window", window, str(point["x"]), str(point["y"]),
                    "click", "1", *keys_up], check=True, timeout=10)


def run(program, artifacts):
    bus_module = load_bus_module()
    with tempfile.TemporaryDirectory(prefix="veska-opener-") as folder:
        root = pathlib.Path(folder)
        env, opened = default_handler(root)
        with bus_module.PrivateBus(root) as bus:
            env.update(bus_module.program_env(bus))
            with PageServer("plugins_desktop") as page, Program(program, artifacts, env=env) as app:
                ready = page.wait_step("ready")
                calls = ready["calls"]

                def refused(name, text):
                    check_equal(calls[name], {"ok": False, "error": text}, name)

                refused("open_path", "Command plugin:opener|open_path not allowed by ACL")
                for command in ("impact_feedback", "notification_feedback", "selection_feedback", "vibrate"):
                    refused(command, f"Command plugin:haptics|{command} not allowed by ACL")
                refused("read_dir_tmp", "forbidden path: /tmp")
                refused("read_dir_root", "forbidden path: /")
                refused("open_with", "Not allowed to open url https://example.test/ with firefox")
                refused("open_javascript", "Not allowed to open url javascript:alert(1)")
                refused("open_file", "Not allowed to open url file:///etc/passwd")
                check_equal(calls["notify"], {"ok": True, "value": None}, "notify")
                check_equal(calls["permission"], {"ok": True, "value": True}, "is_permission_granted")
                check_equal(calls["reveal"], {"ok": True, "value": None}, "reveal_item_in_dir")

                shown = bus.calls("Notify")
                check_equal([(n["app_name"], n["summary"], n["body"]) for n in shown],
                            [("VESKA", "Build finished", "All 12 checks passed")], "notifications on the bus")
                check_equal([c["uris"] for c in bus.calls("ShowItems")], [["file:///etc/passwd"]],
                            "items shown in the file manager")

                window = app.window_id()
                app.screenshot("plugins-desktop-links")
                links = ready["links"]
                # The refused schemes first: had either reached the handler, it would be recorded
                # before the two allowed addresses.
                click(window, links["script"])
                click(window, links["file"])
                click(window, links["blank"])
                click(window, links["mail"], ctrl=True)
                check_equal(sorted(opened_lines(opened, 2)),
                            ["https://example.test/blank-page", "mailto:ana@example.test"],
                            "addresses handed to the default handler")
                for link, cancelled in (("script", False), ("file", False), ("blank", True), ("mail", True)):
                    seen = page.wait_for(lambda r, link=link: r.get("step") == "clicked" and r.get("id") == link,
                                         what=f"the click on {link}")
                    check_equal(seen["cancelled"], cancelled, f"click on {link} cancelled")

                click(window, links["plain"])
                second = page.wait_step("second")
                check_equal(second["url"], "http://localhost:3000/second.html", "same-window link")
                check_equal(len(opened.read_text().splitlines()), 2, "addresses opened in total")
                check_equal(app.close(), 0, "exit code")
                check("CRITICAL" not in app.stderr(), "GTK or GLib complained: " + app.stderr())
