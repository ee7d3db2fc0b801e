"""Commands from the page to the program and back, in a real window: answers, rejection texts,
a forged key, remote frames and pages, and a file name that must travel intact."""
import json
import pathlib
import tempfile

from harness import PageServer, Program, check, check_equal

ODD_NAME = 'q"uote\'s </script><b>.txt'
LARGE_MIB = 64
KEY_HUNT = pathlib.Path(__file__).resolve().parent.parent / "pages" / "transport"


def peak_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise AssertionError("no VmHWM")


def run(program, artifacts):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-bridge-"))
    (folder / "sub").mkdir()
    (folder / "a.txt").write_text("a")
    config = json.dumps({"folder": str(folder), "odd": ODD_NAME}).encode()
    state = {}

    def before_large():
        # The peak from here on is what the large bodies cost.
        pathlib.Path(f"/proc/{state['pid']}/clear_refs").write_text("5")
        state["base"] = peak_kib(state["pid"])
        return json.dumps({"largeMiB": LARGE_MIB}).encode(), "application/json"

    # The transport scenario's key hunt, run here by a remote frame.
    routes = {"/config.json": lambda: (config, "application/json"), "/before-large": before_large,
              "/keyhunt.mjs": lambda: ((KEY_HUNT / "keyhunt.mjs").read_bytes(), "text/javascript"),
              "/child.html": lambda: ((KEY_HUNT / "child.html").read_bytes(), "text/html")}
    with PageServer("bridge", routes=routes) as page, Program(program, artifacts) as app:
        state["pid"] = app.process.pid
        local = page.wait_step("local")
        listing = local["listing"]
        check(listing["ok"], f"read_dir failed: {listing}")
        check_equal([(e["name"], e["is_dir"]) for e in listing["value"]], [("sub", True), ("a.txt", False)],
                    "listing")
        check_equal(list(listing["value"][1].keys()), ["name", "path", "is_dir", "size", "extension"],
                    "FileEntry keys")
        check_equal(listing["value"][1]["path"], f"{folder}/a.txt", "entry path")
        check_equal(local["version"], {"ok": True, "value": "0.1.0"}, "plugin:app|version")
        check_equal(local["illTyped"], {"ok": False, "error":
                    "invalid args `path` for command `read_dir`: invalid type: integer `5`, expected a borrowed string"},
                    "ill-typed argument")
        check_equal(local["unknown"], {"ok": False, "error": "Command Read_dir not found"}, "unknown command")
        check_equal(local["missing"], {"ok": False, "error": "File not found"}, "get_file_url of a missing path")
        check_equal(local["written"], {"ok": True, "value": None}, "write_file")
        check_equal(local["readBack"], ODD_NAME, "content written and read back")
        check((folder / ODD_NAME).read_text() == ODD_NAME, "the odd file name on disk")
        check(local["forged"] not in (200, 400), f"a forged key was answered: {local['forged']}")
        check(not (folder / "forged.txt").exists(), "a call with a forged key ran")

        frame = page.wait_step("remote-frame")
        check_equal(frame["workspace"], {"ok": False, "error": "Command read_dir not allowed by ACL"},
                    "workspace command from a remote frame")
        check_equal(frame["plugin"], {"ok": False, "error": "Command plugin:app|version not allowed by ACL"},
                    "plugin command from a remote frame")
        pull = frame["pull"]
        check_equal(pull["leaks"], [], "where a remote frame's script found the invoke key")
        check_equal(pull["blobs"], [403, 403], "typed Blobs sent by a remote frame with a made-up key")
        check_equal(pull["after"], {"ok": False, "error": "Command plugin:app|version not allowed by ACL"},
                    "a call after the typed Blobs")
        too_large = {"ok": False, "error": "the arguments are larger than 1024 bytes"}
        check_equal(pull["larges"], [too_large] * 4, "large arguments to the pull")
        check_equal(pull["small"], {"ok": False, "error": "no channel with that id is open"}, "a pull after them")
        grew_mib = (peak_kib(app.process.pid) - state["base"]) / 1024
        # The engine holds the bodies while their requests are open (measured: 190 MiB for these
        # four); reading them whole took 650 MiB.
        check(grew_mib < 6 * LARGE_MIB, f"the UI process grew by {grew_mib:.0f} MiB for four refused bodies")
        remote = page.wait_step("remote-page")
        check_equal(remote["workspace"], {"ok": False, "error": "Command read_dir not allowed by ACL"},
                    "workspace command from a remote page")
        check_equal(remote["plugin"], {"ok": False, "error": "Command plugin:app|version not allowed by ACL"},
                    "plugin command from a remote page")

        check_equal(app.close(), 0, "exit code")
        errors = app.stderr()
        check(errors.count("wrong invoke key") == 3, "one line for each forged key: " + errors)
        check("forged-key" not in errors, "the line shows the forged key")
