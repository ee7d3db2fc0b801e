"""Folder watch in a real window: the page listens for "fs-change" and receives the exact kind
and path of each change the test makes."""
import json
import os
import pathlib
import tempfile

from harness import PageServer, Program, check_equal


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-watch-"))
    config = json.dumps({"folder": str(folder)}).encode()
    routes = {"/config.json": lambda: (config, "application/json")}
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
        check_equal(app.close(), 0, "exit code")
