"""Folder watch in a real window: the page listens for "fs-change" and receives the exact kind
and path of each change the test makes. A page that falls behind a flood of changes holds back
only a bounded number of events: the newest are dropped, with one line on standard error."""
import json
import os
import pathlib
import tempfile
import threading

from harness import Failure, PageServer, Program, check, check_equal, wait_until

FLOOD = 40000  # more changes than may wait for the page, with room for any the system drops itself
OVERFLOW = "Event queue overflow: events are dropped until the page takes those that wait\n"


def check_flood(page, app, flood, held, release):
    """The page is held while the test makes its changes: those that wait for it are bounded,
    the newest are dropped with one line, and the page then gets the oldest ones, in order."""
    os.close(os.open(flood / "start", os.O_CREAT | os.O_WRONLY))
    wait_until(held.is_set, 60, "the page to be held by the first change")
    for i in range(FLOOD):
        os.close(os.open(flood / f"f{i}", os.O_CREAT | os.O_WRONLY))
    wait_until(lambda: OVERFLOW in app.stderr(), 60, "the overflow line")
    release.set()
    # The page reports at the first "end" file it receives; one made while the waiting events
    # still fill the queue is dropped like the rest, so make another until one arrives.
    for k in range(60):
        os.close(os.open(flood / f"end{k}", os.O_CREAT | os.O_WRONLY))
        try:
            result = page.wait_for(lambda r: r.get("step") == "flood", timeout=5, what="the flood's end")
            break
        except Failure:
            continue
    else:
        raise Failure("the page received nothing after the flood")
    indices = result["indices"]
    check(all(a < b for a, b in zip(indices, indices[1:])), f"events out of order or twice: {indices[:50]}")
    first = next((n for n, i in enumerate(indices) if n != i), len(indices))
    check(1000 <= first, f"the oldest changes reach the page: only {first} did")
    check(len(indices) < FLOOD, f"all {FLOOD} changes waited for the page")
    check_equal(app.stderr().count(OVERFLOW), 1, "overflow lines")


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-watch-"))
    flood = folder / "flood"
    flood.mkdir()
    config = json.dumps({"folder": str(folder)}).encode()
    held, release = threading.Event(), threading.Event()

    def hold():
        held.set()
        release.wait(120)
        return b"{}", "application/json"

    routes = {"/config.json": lambda: (config, "application/json"), "/flood-done": hold}
    with PageServer("watch", routes=routes) as page, Program(program, artifacts) as app:
        watching = page.wait_step("watching")
        check_equal(watching["started"], {"ok": True, "v": None}, "watch_directory")
        check_equal(watching["missing"], {"ok": False, "e": "Input watch path is neither a file nor a directory."},
                    "watch of a missing folder")

        os.close(os.open(folder / "a.txt", os.O_CREAT | os.O_WRONLY))
        os.rename(folder / "a.txt", folder / "b.txt")
        (folder / "sub").mkdir()
        os.close(os.open(folder / "sub" / "c.txt", os.O_CREAT | os.O_WRONLY))

        expected = [
            ("Create(Any)", folder / "a.txt"),
            ("Modify(Name(From))", folder / "a.txt"),
            ("Modify(Name(To))", folder / "b.txt"),
            ("Create(Any)", folder / "sub"),
            ("Create(Any)", folder / "sub" / "c.txt"),
        ]
        page.wait_for(lambda r: sum(1 for x in page.reports if x.get("step") == "event") >= len(expected),
                      what="five events")
        events = sorted((r for r in page.reports if r.get("step") == "event"), key=lambda r: r["seq"])
        check_equal([(e["name"], e["payload"]["kind"], e["payload"]["paths"]) for e in events],
                    [("fs-change", kind, [str(path)]) for kind, path in expected], "events")
        check_equal(list(events[0]["payload"].keys()), ["kind", "paths"], "payload keys")

        check_flood(page, app, flood, held, release)
        check_equal(app.close(), 0, "exit code")
