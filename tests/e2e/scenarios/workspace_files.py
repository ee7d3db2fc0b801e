"""Workspace files in a real window: delete_path on a link spelled with a trailing "/", "/." or
"//" removes the link alone, and a pipe is refused at once without holding the window."""
import json
import os
import pathlib
import shutil
import stat
import tempfile

from harness import PageServer, Program, check, check_equal

SPELLINGS = ["/", "/.", "//"]


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-files-"))
    try:
        check_files(program, artifacts, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_files(program, artifacts, folder):
    (folder / "target").mkdir()
    (folder / "target" / "keep.txt").write_text("keep")
    for i in range(len(SPELLINGS)):
        (folder / f"lnk{i}").symlink_to(folder / "target")
    os.mkfifo(folder / "pipe")
    config = json.dumps({"folder": str(folder), "spellings": SPELLINGS}).encode()
    routes = {"/config.json": lambda: (config, "application/json")}
    with PageServer("workspace_files", routes=routes) as page, Program(program, artifacts) as app:
        links = page.wait_step("links")
        check_equal(links["deleted"], [{"ok": True, "value": None}] * len(SPELLINGS), "delete_path answers")
        for i, spelling in enumerate(SPELLINGS):
            check(not os.path.lexists(folder / f"lnk{i}"), f"the link deleted as lnk{i}{spelling} is still there")
        check_equal((folder / "target" / "keep.txt").read_text(), "keep", "the links' target folder")

        # A call stuck on the pipe never reports: the wait below then fails with its reason.
        pipe = page.wait_step("pipe")
        refused = {"ok": False, "error": "not a regular file"}
        check_equal(pipe["read"], refused, "read_file of a pipe")
        check_equal(pipe["written"], refused, "write_file of a pipe")
        check_equal([e["name"] for e in pipe["next"].get("value", [])], ["keep.txt"],
                    f"the call after the pipe: {pipe['next']}")
        check(stat.S_ISFIFO(os.lstat(folder / "pipe").st_mode), "the pipe was replaced")
        check_equal(app.close(), 0, "exit code")
