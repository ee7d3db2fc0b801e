"""Workspace files in a real window: delete_path on a link spelled with a trailing "/", "/." or
"//" removes the link alone, a pipe is refused at once without holding the window, a tree
30,000 folders deep goes whole, and a read of the kernel's message file, which waits for the
next message, answers at once."""
import json
import os
import pathlib
import shutil
import stat
import subprocess
import tempfile

from harness import PageServer, Program, check, check_equal

SPELLINGS = ["/", "/.", "//"]
DEPTH = 30000


def make_deep_tree(top, depth):
    """Folders "d" one inside the other, made relative to each: the whole path is far longer
    than the system takes."""
    os.mkdir(top)
    at = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for _ in range(depth):
            os.mkdir("d", dir_fd=at)
            inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=at)
            os.close(at)
            at = inner
        os.close(os.open("leaf", os.O_CREAT | os.O_WRONLY, 0o600, dir_fd=at))
    finally:
        os.close(at)


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-files-"))
    # A disk's journal makes 60,000 removals slow; a memory file system where there is one.
    deep_parent = pathlib.Path(tempfile.mkdtemp(prefix="veska-deep-", dir="/dev/shm")
                               if os.access("/dev/shm", os.W_OK) else folder)
    try:
        check_files(program, artifacts, folder, deep_parent)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        # A removal that failed leaves a tree too deep for rmtree's recursion: the system's tool.
        subprocess.run(["rm", "-rf", str(deep_parent)], check=False)


def check_files(program, artifacts, folder, deep_parent):
    (folder / "target").mkdir()
    (folder / "target" / "keep.txt").write_text("keep")
    for i in range(len(SPELLINGS)):
        (folder / f"lnk{i}").symlink_to(folder / "target")
    os.mkfifo(folder / "pipe")
    make_deep_tree(deep_parent / "deep", DEPTH)
    config = json.dumps({"folder": str(folder), "spellings": SPELLINGS,
                         "deep": str(deep_parent / "deep")}).encode()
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

        # A recursive removal of this depth used to overflow the stack and end the program.
        deep = page.wait_step("deep")
        check_equal(deep["deleted"], {"ok": True, "value": None}, f"delete_path of {DEPTH} levels")
        check(not os.path.lexists(deep_parent / "deep"), "the deep tree is still there")

        # Procfs calls this a regular file; a read that waited for the next message would hold
        # the window for good. Where it cannot be opened, the refusal is the answer.
        kmsg = page.wait_step("kmsg")
        check(not kmsg["read"]["ok"], f"read_file of /proc/kmsg answered {kmsg['read']}")
        check(kmsg["read"]["error"] in ("Resource temporarily unavailable (os error 11)",
                                        "Permission denied (os error 13)",
                                        "Operation not permitted (os error 1)"),
              f"read_file of /proc/kmsg: {kmsg['read']}")
        check(kmsg["next"]["ok"], f"the call after /proc/kmsg: {kmsg['next']}")
        check_equal(app.close(), 0, "exit code")
