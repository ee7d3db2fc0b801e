#!/usr/bin/env python3
"""A flood of changes under a watched folder: a process creates and removes files as fast as it
can for --seconds. Prints the program's resident memory before, at its peak and once the flood
is over, the events the page received, and the longest time the page could not run its own
code during the flood. Goal: memory bounded whatever the flood's length; the page keeps running.

    bench/e2e/event_flood.py --program build/src/veska_workspace [--seconds 20]   (on a private display)
"""
import argparse
import json
import os
import pathlib
import queue
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

harness.HERE = pathlib.Path(__file__).resolve().parent

FLOOD = """
import os, sys
folder = sys.argv[1]
i = 0
while True:
    path = os.path.join(folder, "f%d" % (i % 64))
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY))
    os.unlink(path)
    i += 1
"""


def rss_mib(pid, field="VmRSS"):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1]) / 1024
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-flood-"))
    config = json.dumps({"folder": str(folder)}).encode()
    asks = queue.Queue()

    def poll():
        return json.dumps(asks.get()).encode(), "application/json"

    routes = {"/config.json": lambda: (config, "application/json"), "/poll": poll}
    serial = 0

    def seen(reset=False, timeout=600):
        nonlocal serial
        serial += 1
        asks.put({"serial": serial, "reset": reset})
        mine = serial
        return page.wait_for(lambda r: r.get("step") == "seen" and r.get("serial") == mine, timeout=timeout,
                             what="the page's answer")

    with harness.PrivateDesktop(), harness.PageServer("flood", routes=routes) as page, \
            harness.Program(args.program, "/tmp/veska-bench") as app:
        pid = app.process.pid
        page.wait_step("watching")
        seen(reset=True)
        before = rss_mib(pid)
        flood = subprocess.Popen([sys.executable, "-c", FLOOD, str(folder)])
        peak = before
        answered = []
        start = time.monotonic()
        while time.monotonic() - start < args.seconds:
            peak = max(peak, rss_mib(pid))
            time.sleep(0.25)
        flood.kill()
        flood.wait()
        during = time.monotonic() - start
        peak = max(peak, rss_mib(pid))
        # The page's answer, once it has worked through what waits for it.
        asked = time.monotonic()
        report = seen(timeout=1800)
        answered = time.monotonic() - asked
        after = rss_mib(pid)
        overflows = app.stderr().count("Event queue overflow")
        app.close()
    print(f"flood of {during:.0f} s: program memory {before:.0f} MiB before, {peak:.0f} MiB peak, "
          f"{after:.0f} MiB after; page: {report['events']} events, longest gap of its own timer "
          f"{report['longestGap'] / 1000:.1f} s, answered {answered:.1f} s after the flood; "
          f"{overflows} overflow lines")


if __name__ == "__main__":
    main()
