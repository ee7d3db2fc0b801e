#!/usr/bin/env python3
"""One emit of an 8 MiB payload to 100 listeners of a page, against the same emit to one
listener: time to the last listener, and the peak memory of the program (the user-interface
process) and of its web process during the emit. Goal: ratios near 1, not near 100.

    bench/e2e/event_fanout.py --program build/src/veska_workspace   (needs a DISPLAY)
"""
import argparse
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

harness.HERE = pathlib.Path(__file__).resolve().parent
SIZE = 8 << 20
COUNTS = [1, 100]


def web_process(pid):
    """The first WebKitWebProcess descending from `pid`, or None."""
    parent, web = {}, []
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            parent[int(stat.parent.name)] = int(stat.read_text().rsplit(")", 1)[1].split()[1])
            if "WebKitWebProcess" in (stat.parent / "cmdline").read_text(errors="replace"):
                web.append(int(stat.parent.name))
        except OSError:
            continue
    for candidate in web:
        ancestor = parent.get(candidate)
        while ancestor and ancestor != pid:
            ancestor = parent.get(ancestor)
        if ancestor == pid:
            return candidate
    return None


def peak_mib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return float("nan")


def reset_peak(pid):
    # "5" resets the peak resident set size to the current one.
    pathlib.Path(f"/proc/{pid}/clear_refs").write_text("5")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    config = json.dumps({"size": SIZE, "counts": COUNTS}).encode()
    processes = {}

    def ready():
        if "web process" not in processes and (web := web_process(processes["program"])):
            processes["web process"] = web
        for pid in processes.values():
            reset_peak(pid)
        return b"{}", "application/json"

    routes = {"/config.json": lambda: (config, "application/json"), "/ready": ready}
    results = {}
    with harness.PageServer("fanout", routes=routes) as page, harness.Program(args.program, "/tmp/veska-bench") as app:
        processes["program"] = app.process.pid
        for count in COUNTS:
            ms = page.wait_step(f"fan-{count}", timeout=600)["ms"]
            results[count] = (ms, {name: peak_mib(pid) for name, pid in processes.items()})
        app.close()
    base_ms, base_peaks = results[COUNTS[0]]
    for count, (ms, peaks) in results.items():
        memory = ", ".join(f"{name} peak {mib:.0f} MiB" for name, mib in peaks.items())
        print(f"emit {SIZE >> 20} MiB to {count} listener(s): {ms:.0f} ms, {memory}")
    ms, peaks = results[COUNTS[-1]]
    print(f"{COUNTS[-1]} listeners against 1: time x{ms / base_ms:.2f}, program peak "
          f"x{peaks['program'] / base_peaks['program']:.2f}")


if __name__ == "__main__":
    main()
