"""The command transport in a real window: requests the start script never makes still get an
answer, large arguments and answers travel intact, calls at once all settle, no page script can
obtain the invoke key (so none can send a body the engine cannot hand over), a forged key is
refused before its body is read, and byte answers and arguments keep every byte value."""
import hashlib
import json
import pathlib
import tempfile

from harness import PageServer, Program, check, check_equal

FORGED_MIB = 200
MESSAGE_POST = "a command call must be a POST request"


def peak_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise AssertionError("no VmHWM")


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-transport-"))
    (folder / "small").write_bytes(b"\x00\x01\xff")
    every = bytes(range(256))
    (folder / "every.bin").write_bytes(every)
    (folder / "empty.bin").write_bytes(b"")
    # More than two parts of the byte answer, the last one short.
    parts = bytes((i * 31 + (i >> 13)) & 255 for i in range((17 << 20) + 3))
    (folder / "parts.bin").write_bytes(parts)
    config = json.dumps({"folder": str(folder), "forgedMiB": FORGED_MIB}).encode()
    state = {}

    def before_forged():
        # The peak from here on is what the forged calls cost.
        pathlib.Path(f"/proc/{state['pid']}/clear_refs").write_text("5")
        state["base"] = peak_kib(state["pid"])
        return b"{}", "application/json"

    routes = {"/config.json": lambda: (config, "application/json"), "/before-forged": before_forged}
    with PageServer("transport", routes=routes) as page, Program(program, artifacts) as app:
        state["pid"] = app.process.pid
        local = page.wait_step("local", timeout=120)
        for method in ("get", "put"):
            check_equal(local[method], {"status": 400, "body": MESSAGE_POST}, f"a {method.upper()} request")
        check_equal(local["written"], {"ok": True, "value": None}, "write_file of 6 MiB")
        check(local["same"], "read_file gave back other bytes than were written")
        check_equal(local["settled"], 250, "calls settled")
        check_equal(local["refused"], 50, "refused calls among them")

        hidden = page.wait_step("hidden", timeout=120)
        check_equal(hidden["leaks"], [], "where a page script found the invoke key")
        version = {"ok": True, "value": "0.1.0"}
        check_equal(hidden["calls"], {"plain": version, "bytes": {"ok": True, "value": [0, 1, 255]},
                                      "proxyHeaders": version, "getterHeaders": version,
                                      "refused": {"ok": False, "error": "Command plugin:haptics|vibrate not allowed by ACL"}},
                    "calls made while the page hunted for the key")
        for kind, frame in hidden["frames"].items():
            if frame["hasIpc"]:
                check_equal(frame["call"], version, f"a call from the {kind} frame")
        same_origin = hidden["frames"]["same origin"]
        check(same_origin["hasIpc"], "the same-origin frame has no page-side object")
        check_equal(same_origin["write"], {"ok": True, "value": None}, "write_file of the frame's own ArrayBuffer")
        check_equal((folder / "from-frame.bin").read_bytes(), b"\x07\x08\x09", "the bytes the frame wrote")
        check_equal(same_origin["read"], {"value": [7, 8, 9], "here": True}, "read_file from the frame")
        check(same_origin["listen"]["ok"], f"listen from the frame: {same_origin['listen']}")
        check_equal(same_origin["heard"], 5, "the event a listener of the frame heard")
        blobs = page.wait_step("typed blobs")
        check_equal(blobs["blobs"], [403, 403], "typed Blobs sent with a made-up key")
        check_equal(blobs["after"], version, "a call after the typed Blobs")

        forged = page.wait_step("forged", timeout=300)
        check_equal(forged["forged"], 403, "status of the forged call")
        check_equal(forged["after"], {"ok": True, "value": "0.1.0"}, "a call after the forged one")
        grew_mib = (peak_kib(app.process.pid) - state["base"]) / 1024
        # The engine itself holds about two copies of a body while its request is open (measured:
        # 400 MiB for this one); reading the body took 640 MiB more.
        check(grew_mib < 2.5 * FORGED_MIB, f"the UI process grew by {grew_mib:.0f} MiB for a refused body")

        answers = page.wait_step("bytes", timeout=300)
        for name, content in (("every.bin", every), ("empty.bin", b"")):
            check_equal(answers["reads"][name], {"plain": True, "ok": True, "value": list(content)},
                        f"read_file of {name}")
        whole = {"length": len(parts), "sha256": hashlib.sha256(parts).hexdigest()}
        check_equal(answers["parts"], [whole, whole], "two read_file calls of several parts at once")
        check_equal(answers["missingFile"], {"ok": False, "error": "No such file or directory (os error 2)"},
                    "read_file of a missing file")
        check_equal(answers["stale"], {"status": 400, "body": "the rest of this answer is no longer available"},
                    "a part that nobody holds")
        for name, content in (("w-every.bin", every), ("w-tail.bin", every[200:]), ("w-é☃.bin", every),
                              ("w-empty.bin", b"")):
            check_equal(answers["wrote"][name], {"ok": True, "value": None}, f"write_file of {name}")
            check((folder / name).read_bytes() == content, f"{name} on disk holds other bytes")

        check_equal(app.close(), 0, "exit code")
        check_equal(app.stderr().count("wrong invoke key"), 3, "lines for the forged calls")
