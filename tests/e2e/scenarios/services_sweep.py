"""Every command the program grants its own page, called from that page with a table of hostile
argument shapes: each call is answered, resolved or rejected with a text, and the program answers
the call after it. A sample of ungranted keys is refused by the gate."""
import json
import os
import re
import subprocess
import time

from harness import Failure, PageServer, Program, check, check_equal

# Called only with a buffer, which every command refuses before it acts.
EXCLUDED = {
    "plugin:dialog|": "opens a modal native dialog that waits for a user",
    "plugin:webview|internal_toggle_devtools": "opens or closes the inspector, a second window, on every call",
}
# A granted key like these would end the window or the program halfway: it needs an exclusion.
ENDS_THE_RUN = re.compile(r"^plugin:(app|process|webview|window)\|.*(close|destroy|exit|quit|restart)")
PROBE = "plugin:app|version"

UNGRANTED = ["plugin:window|close", "plugin:window|maximize", "plugin:window|set_title",
             "plugin:window|toggle_maximize", "plugin:window|set_size", "plugin:window|start_dragging",
             "plugin:webview|create_webview", "plugin:webview|print", "plugin:webview|set_webview_zoom",
             "plugin:app|app_hide", "plugin:app|default_window_icon", "plugin:app|set_app_theme",
             "plugin:fs|copy_file", "plugin:fs|watch", "plugin:haptics|vibrate", "plugin:opener|open_path",
             "plugin:tray|remove"]


def granted_keys():
    tool = os.environ.get("VESKA_GRANTED_COMMANDS")
    check(tool, "VESKA_GRANTED_COMMANDS names no program that lists the granted commands (run through ctest)")
    return json.loads(subprocess.run([tool], check=True, capture_output=True, text=True, timeout=30).stdout)


def excluded(key):
    return next((reason for prefix, reason in EXCLUDED.items() if key.startswith(prefix)), None)


def wait_for_sweep(page, app, timeout):
    """Each command's answers; fails at once, naming the command, when the program ends first."""
    deadline = time.monotonic() + timeout
    with page.condition:
        while True:
            answers = {r["key"]: r["answers"] for r in page.reports if r.get("step") == "command"}
            done = any(r.get("step") == "sweep" for r in page.reports)
            code = app.process.poll()
            if done or code is not None or time.monotonic() > deadline:
                (app.artifacts / "services-sweep.json").write_text(json.dumps(answers, indent=1))
            if done:
                return answers
            at = next((r for r in reversed(page.reports) if r.get("step") == "calling"), None)
            if code is not None:
                raise Failure(f"the program ended ({code}) during the call {at}; "
                              f"standard error ends with:\n{app.stderr()[-3000:]}")
            if time.monotonic() > deadline:
                raise Failure(f"no end of the sweep after {timeout} s; it was calling {at}")
            page.condition.wait(1)


def run(program, artifacts):
    keys = granted_keys()
    check(PROBE in keys, f"{PROBE} is not granted")
    check(not set(keys) & set(UNGRANTED), f"granted, yet in the ungranted sample: {set(keys) & set(UNGRANTED)}")
    ending = [k for k in keys if ENDS_THE_RUN.match(k) and not excluded(k)]
    check(not ending, f"granted keys that would end the run need an exclusion: {ending}")

    calls = [{"key": k, "all": not excluded(k)} for k in keys] + [{"key": k, "all": False} for k in UNGRANTED]
    plan = json.dumps({"calls": calls, "probe": PROBE}).encode()
    routes = {"/plan.json": lambda: (plan, "application/json")}
    # No session bus: a notification or a file manager must not reach the caller's desktop.
    env = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/veska-sweep"}
    with PageServer("services_sweep", routes=routes) as page, Program(program, artifacts, env=env) as app:
        started = time.monotonic()
        # A sanitized program answers several times slower (its run sets the scale).
        answers = wait_for_sweep(page, app, timeout=160 * float(os.environ.get("VESKA_E2E_TIME_SCALE", "1")))
        header = page.wait_step("shapes")
        shapes = header["names"]
        check(isinstance(header["probe"], str), f"{PROBE} answered {header['probe']!r}")

        problems = []
        for key in keys:
            expected = shapes if not excluded(key) else shapes[:1]
            check_equal(list(answers[key]), expected, f"shapes sent to {key}")
            for shape, answer in answers[key].items():
                err = answer.get("err")
                if "ok" not in answer and err is None:
                    problems.append(f"{key} with {shape}: not answered with a value or a text: {answer}")
                elif "next" in answer:
                    problems.append(f"{key} with {shape}: the next call got {answer['next']}")
                elif isinstance(err, str) and err.endswith("not allowed by ACL"):
                    problems.append(f"{key} refused by the gate: {err}")
                elif key.startswith("plugin:tray|") and err != "plugin tray not found":
                    problems.append(f"{key} with {shape}: {answer}")
        check(not problems, f"{len(problems)} hostile calls went wrong:\n" + "\n".join(problems))

        for name in ("scope-app-index", "scope-app-recursive"):
            check_equal(answers["plugin:fs|" + name][shapes[0]]["err"], f"Command {name} not found", name)
        for key in UNGRANTED:
            check_equal(answers[key][shapes[0]]["err"], f"Command {key} not allowed by ACL", key)
        slowest = sorted(((a["ms"], k, s) for k, by in answers.items() for s, a in by.items()), reverse=True)[:5]
        print(f"sweep: {sum(len(by) for by in answers.values())} calls in {time.monotonic() - started:.0f} s; "
              f"slowest {slowest}")
        check_equal(app.close(), 0, "exit code")
