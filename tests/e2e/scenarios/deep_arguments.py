"""Arguments nested 10,000 levels deep, from the own page and from a foreign frame: each call is
refused before any tree is built from it (the channel pull's even before its body is read whole),
and the program answers the next call."""
from harness import Failure, PageServer, Program, check, check_equal

REFUSED = {"ok": False, "error": "the arguments are nested deeper than 128 levels"}
TOO_LARGE = {"ok": False, "error": "the arguments are larger than 1024 bytes"}


def wait_step(page, app, step, timeout=60):
    """Waits for a step, failing at once with the exit status if the program ends first."""
    for _ in range(timeout):
        try:
            return page.wait_step(step, timeout=1)
        except Failure:
            code = app.process.poll()
            check(code is None, f"the program ended with {code} before step {step!r}:\n{app.stderr()[-2000:]}")
    raise Failure(f"timed out waiting for step {step!r}")


def run(program, artifacts):
    with PageServer("deep_arguments") as page, Program(program, artifacts) as app:
        local = wait_step(page, app, "local")
        for name, refused in (("exists", REFUSED), ("emit", REFUSED), ("pull", TOO_LARGE),
                              ("pullUnderBound", REFUSED)):
            check_equal(local[name], refused, f"plugin command {name} with deep arguments")
            check_equal(local[name + "Next"], {"ok": True, "value": "0.1.0"}, f"the call after {name}")
        check_equal(local["atLimit"], {"ok": True, "value": None}, "emit at 128 levels")
        check_equal(local["deliveredDepth"], 127, "depth of the delivered payload")

        frame = wait_step(page, app, "remote-frame")
        check_equal(frame["pull"], TOO_LARGE, "channel pull with deep arguments from a foreign frame")
        check_equal(frame["pullUnderBound"], REFUSED, "channel pull with deep arguments under its bound")
        check_equal(frame["next"], {"ok": False, "error": "no channel with that id is open"},
                    "the pull after it")

        check_equal(app.close(), 0, "exit code")
