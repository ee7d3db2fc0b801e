"""Events in a real window: one emit reaches every listener of the page in order, each with an
event of its own; payloads arrive as sent and never run as script. A document gets only what was
meant for it: not the deliveries of the page before it, nor its listeners. When the page's
process ends, the page is loaded again as a new document, and after the third end within a
minute the program ends as a fatal failure."""
import json
import os
import pathlib
import re
import signal
import subprocess
import tempfile
import threading

from harness import PageServer, Program, check, check_equal, wait_for_window, wait_until

ROUNDS = 12  # the old delivery reached the foreign page in about half of them
BURST = 2000  # changes per round, still on their way when the page moves on
OWN = "http://localhost:3000"
FOREIGN = "http://localhost:3001"  # the same site, another origin: a foreign page


def web_processes(pid):
    found = []
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        for child in (task / "children").read_text().split():
            try:
                if pathlib.Path(f"/proc/{child}/comm").read_text().startswith("WebKitWebProces"):
                    found.append(int(child))
            except FileNotFoundError:
                pass
    return found


def kill_page_process(app):
    """Kills every web process of the program, as a crash or the system's memory killer would."""
    pids = wait_until(lambda: web_processes(app.process.pid), 30, "a web process")
    for pid in pids:
        os.kill(pid, signal.SIGKILL)


def check_first_checks(result):
    check("error" not in result, f"the page failed: {result.get('error')}; seen {result.get('seen')}")
    ids = result["listeners"]
    burst = result["burst"]
    check_equal([e["tag"] for e in burst], ["a", "b", "c", "e"],
                "listeners reached (a throwing one does not stop the rest, a removed one is skipped)")
    for event in burst:
        check_equal(event["keys"], ["name", "listener", "payload"], "event shape")
        check_equal((event["name"], event["listener"]), ("burst", ids[event["tag"]]), "name and listener")
        check_equal(event["payload"], '{"list":[1,2],"text":"x"}', f"payload seen by {event['tag']}")

    check_equal(result["received"], result["sent"], "payloads as received")
    check_equal(result["wide"], [(1 << 20) + 2] * 100, "the wide emit")
    check_equal(result["badName"], {"err": "invalid event name: use letters, digits, -, /, : and _"},
                "a name that is script")
    check_equal(result["longName"], {"err": "event names cannot be longer than 256 bytes"}, "a long name")
    check_equal((result["injected"], result["polluted"]), (None, None), "nothing ran from a payload")

    # Each event once, to both listeners in turn; the events in the order the shell took them.
    sequence = result["sequence"]
    check_equal([tag for tag, _ in sequence], ["x1", "x2"] * (len(sequence) // 2), "listeners in turn")
    check_equal([value for _, value in sequence[0::2]], [value for _, value in sequence[1::2]],
                "both listeners saw the same events")
    check_equal(sorted(value for _, value in sequence[0::2]), list(range(3000)), "each event once")


def burst(folder):
    """Changes the folder many times at once, in a thread of its own: the page moves on while
    the events are still on their way."""
    def change():
        path = folder / "burst.txt"
        for i in range(BURST):
            path.write_bytes(b"%d" % i)
    threading.Thread(target=change, daemon=True).start()
    return b"{}", "application/json"


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-events-"))
    own_config = json.dumps({"folder": str(folder), "foreign": FOREIGN}).encode()
    foreign_config = json.dumps({"rounds": ROUNDS, "own": OWN}).encode()
    own_routes = {"/config.json": lambda: (own_config, "application/json"), "/burst": lambda: burst(folder)}
    with PageServer("events", routes=own_routes) as page, \
            PageServer("events", port=3001, routes={"/config.json": lambda: (foreign_config, "application/json")}) \
            as foreign, Program(program, artifacts) as app:
        check_first_checks(page.wait_step("events", timeout=60))

        # Navigations away from a page that receives a stream of changes.
        foreign.wait_for(lambda r: r.get("step") == "foreign" and r["round"] == ROUNDS - 1, timeout=120,
                         what="the last round")
        caught = [(r["round"], r["caught"]) for r in foreign.reports if r.get("step") == "foreign" and r["caught"]]
        check(not caught, f"deliveries reached the foreign page in {len(caught)} of {ROUNDS} rounds: {caught[:1]}")
        after = page.wait_step("after")
        check_equal(after["removed"], {"err": f"no listener {after['id']} for the event resume"},
                    "a listener of application events after its document went")

        # The page's process ends: the page is loaded again, and works.
        first = page.wait_for(lambda r: r.get("step") == "crash-page" and r["load"] == 0, what="the crash page")
        check_equal((first["version"], first["event"], first["flag"]), ({"ok": "0.1.0"}, 0, None), "first load")
        held = wait_for_window("^Held over the end$")
        kill_page_process(app)
        again = page.wait_for(lambda r: r.get("step") == "crash-page" and r["load"] == 1, timeout=60,
                              what="the page loaded again after its process ended")
        check_equal(again["version"], {"ok": "0.1.0"}, "a call after the page's process ended")
        check_equal(again["event"], 1, "an event after the page's process ended")
        check_equal(again["removedBefore"], {"err": f"no listener {again['before']} for the event resume"},
                    "the dead document's listener")
        check_equal(again["flag"], None, "page flags as after a reload")
        line = f"The page's web process (crashed|exceeded its memory limit|ended); loading {OWN}/crash.html again\n"
        check(re.search(line, app.stderr()), "the line on standard error: " + app.stderr())
        # The dead page's call is answered into nothing, and the program goes on.
        subprocess.run(["xdotool", "windowactivate", "--sync", held], check=False, timeout=10)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True, timeout=10)
        wait_until(lambda: not subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Held over the end$"],
                                              capture_output=True, timeout=30).stdout, 30, "the dialog to close")

        # Three ends within a minute: the program gives up, as a fatal failure.
        kill_page_process(app)
        page.wait_for(lambda r: r.get("step") == "crash-page" and r["load"] == 2, timeout=60,
                      what="the page loaded again a second time")
        kill_page_process(app)
        try:
            code = app.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            code = None
        check_equal(code, 101, "exit code after the third end within a minute")
        errors = app.stderr()
        check_equal(len(re.findall(line, errors)), 2, "a line for each page loaded again: " + errors)
        check(re.search(r"failed at .*\nthe page's web process ended 3 times within 60 s\n", errors),
              "the failure report: " + errors)
        check("CRITICAL" not in errors, "GTK or GLib complained: " + errors)
