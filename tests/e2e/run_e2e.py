#!/usr/bin/env python3
"""Runs one end-to-end scenario on a private desktop: run_e2e.py SCENARIO --program PATH --artifacts DIR"""
import argparse
import importlib
import signal
import sys
import traceback

import harness
from desktop import DesktopError


def _end(signum, _frame):
    # Unwinds through the context managers, which stop every child.
    raise SystemExit(128 + signum)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario")
    parser.add_argument("--program", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signum, _end)
    module = importlib.import_module(f"scenarios.{args.scenario}")
    try:
        harness.require_free_port()
        with harness.PrivateDesktop():
            module.run(args.program, args.artifacts)
    except (harness.Failure, DesktopError) as failure:
        print(f"FAILED: {failure}")
        print("e2e: 0 passed, 1 failed")
        return 1
    except Exception:
        traceback.print_exc()
        print("e2e: 0 passed, 1 failed")
        return 1
    print("e2e: 1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
