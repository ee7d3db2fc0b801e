#!/usr/bin/env python3
"""From a change on disk to the "fs-change" event in the page, over 1,000 changes.
Goal: p50 <= 5 ms.

    bench/e2e/event_latency.py --program build/src/veska_workspace   (on a private display)
"""
import argparse
import json
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

harness.HERE = pathlib.Path(__file__).resolve().parent
COUNT = 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-latency-"))
    config = json.dumps({"folder": str(folder), "count": COUNT}).encode()
    routes = {"/config.json": lambda: (config, "application/json")}
    with harness.PrivateDesktop(), \
            harness.PageServer("latency", routes=routes) as page, harness.Program(args.program, "/tmp/veska-bench") as app:
        result = page.wait_step("done", timeout=300)
        app.close()
    latencies = sorted(result["latencies"])
    p50 = latencies[len(latencies) // 2]
    p99 = latencies[int(len(latencies) * 0.99)]
    print(f"change to event at the page over {COUNT} changes: p50 {p50:.2f} ms, p99 {p99:.2f} ms (goal p50 <= 5 ms)")


if __name__ == "__main__":
    main()
