#!/usr/bin/env python3
"""A trivial command through the page's invoke() against a raw fetch to a scheme that the
shell answers at once (the engine's floor). Goal: median ratio <= 1.3.

    bench/e2e/roundtrip.py --program build/src/veska_workspace   (on a private display)
"""
import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

harness.HERE = pathlib.Path(__file__).resolve().parent


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    with harness.PrivateDesktop(), \
            harness.PageServer("roundtrip") as page, harness.Program(args.program, "/tmp/veska-bench") as app:
        result = page.wait_step("done", timeout=300)
        app.close()
    floor, command = result["floor"], result["command"]
    print(f"round trip, best of 5 runs of {result['rounds']} calls: engine floor {floor:.3f} ms, "
          f"invoke {command:.3f} ms, ratio {command / floor:.2f} (goal <= 1.3)")


if __name__ == "__main__":
    main()
