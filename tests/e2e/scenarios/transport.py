"""The command transport in a real window: requests the start script never makes still get an
answer, large arguments and answers travel intact, calls at once all settle, bodies the engine
cannot hand over are refused unread, and a forged key is refused before its body is read."""
import json
import pathlib
import tempfile

from harness import PageServer, Program, check, check_equal

FORGED_MIB = 200
MESSAGE_POST = "a command call must be a POST request"
MESSAGE_BODY = ("the arguments must be sent as application/json or application/octet-stream; other bodies "
                "(a Blob, a File, form data) are not read")


def peak_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise AssertionError("no VmHWM")


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-transport-"))
    (folder / "small").write_bytes(b"\x00\x01\xff")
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

        bodies = page.wait_step("bodies")
        for kind in ("blob", "file", "textBlob", "formWithBlob", "formWithText", "searchParams", "text"):
            check_equal(bodies["bodies"][kind], {"status": 400, "body": MESSAGE_BODY}, f"a {kind} body")
        check_equal(bodies["bodies"]["json"], {"status": 200, "body": "0.1.0"}, "JSON text with parameters in its type")
        check_equal(bodies["badName"], {"status": 400, "body": "Command plugin:app|name\ufffd not allowed by ACL"},
                    "a refused name that is not UTF-8")
        check_equal(bodies["after"], {"ok": True, "value": "0.1.0"}, "a call after the odd bodies")

        forged = page.wait_step("forged", timeout=300)
        check_equal(forged["forged"], 403, "status of the forged call")
        check_equal(forged["after"], {"ok": True, "value": "0.1.0"}, "a call after the forged one")
        grew_mib = (peak_kib(app.process.pid) - state["base"]) / 1024
        # The engine itself holds about two copies of a body while its request is open (measured:
        # 400 MiB for this one); reading the body took 640 MiB more.
        check(grew_mib < 2.5 * FORGED_MIB, f"the UI process grew by {grew_mib:.0f} MiB for a refused body")

        check_equal(app.close(), 0, "exit code")
        check_equal(app.stderr().count("wrong invoke key"), 1, "lines for the forged call")
