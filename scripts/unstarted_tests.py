#!/usr/bin/env python3
"""Reads a CTest JUnit file; prints the failed tests that wrote no output at all (the program
never started), one a line. Exits 1 when a failed test did write output: a real failure."""
import sys
import xml.etree.ElementTree as ElementTree


def main(path):
    unstarted, failed = [], []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
            continue
        output = "".join(node.text or "" for node in case.iter("system-out"))
        (failed if output.strip() else unstarted).append(case.get("name"))
    for name in unstarted:
        print(name)
    for name in failed:
        print(f"failed: {name}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
