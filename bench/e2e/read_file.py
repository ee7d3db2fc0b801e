#!/usr/bin/env python3
"""read_file of 1, 16, 64 and 256 MiB through the page: the time of each call and the peak
memory (VmHWM) of the UI process and of its web process while it ran. Goal: UI-process peak
<= 2x the file at every size.

    bench/e2e/read_file.py --program build/src/veska_workspace [--sizes 1,16]   (needs a DISPLAY)
"""
import argparse
import json
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

harness.HERE = pathlib.Path(__file__).resolve().parent
MIB = 1 << 20


def status_kib(pid, field):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def children(pid):
    found = []
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        found += [int(c) for c in (task / "children").read_text().split()]
    return found


def web_process(pid):
    for child in children(pid):
        if (pathlib.Path(f"/proc/{child}/comm").read_text().strip()).startswith("WebKitWebProces"):
            return child
    raise harness.Failure("no web process under the program")


def reset_peak(pid):
    # Writing 5 sets the peak resident size back to the current one.
    pathlib.Path(f"/proc/{pid}/clear_refs").write_text("5")


def write_file(path, size):
    # A repeating pattern the page can check at both ends; bytes of every width (1-3 digits).
    block = bytes((i + 1) % 251 for i in range(251 * 4096))
    with open(path, "wb") as out:
        left = size
        while left:
            part = block[: min(left, len(block))]
            out.write(part)
            left -= len(part)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--sizes", default="1,16,64,256", help="file sizes in MiB")
    args = parser.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-read-file-"))
    files = []
    for mib in (int(s) for s in args.sizes.split(",")):
        path = folder / f"{mib}.bin"
        write_file(path, mib * MIB)
        files.append({"path": str(path), "size": mib * MIB})
    config = json.dumps({"files": files}).encode()
    processes = {}
    seen = set()

    def reset():
        # The web process starts after the program; it exists once the page asks.
        processes.setdefault("web", web_process(processes["ui"]))
        for pid in processes.values():
            reset_peak(pid)
        return b"{}", "application/json"

    def peaks():
        kib = {name: status_kib(pid, "VmHWM") for name, pid in processes.items()}
        return json.dumps(kib).encode(), "application/json"

    routes = {"/config.json": lambda: (config, "application/json"), "/reset": reset, "/peaks": peaks}
    try:
        with harness.PageServer("read_file", routes=routes) as page, \
                harness.Program(args.program, "/tmp/veska-bench") as app:
            processes["ui"] = app.process.pid
            print(f"{'file':>8} {'time':>10} {'UI peak':>10} {'x file':>7} {'web peak':>10}  ok")
            for _ in files:
                report = page.wait_for(lambda r: r.get("step") in ("read", "failed") and
                                       r.get("size") not in seen, timeout=1800, what="the next read")
                seen.add(report["size"])
                if report["step"] == "failed":
                    print(f"{report['size'] // MIB:>5} MiB failed: {report['error']}")
                    break
                size, ui, web = report["size"], report["peaks"]["ui"], report["peaks"]["web"]
                print(f"{size // MIB:>5} MiB {report['ms'] / 1000:>8.2f} s {ui // 1024:>6} MiB "
                      f"{ui * 1024 / size:>6.1f}x {web // 1024:>6} MiB  {report['ok']}", flush=True)
            page.wait_step("done", timeout=60)
            app.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
