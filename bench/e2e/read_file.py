#!/usr/bin/env python3
"""read_file of 1, 16, 64 and 256 MiB through the page: the time of each call and the peak
memory (VmHWM) of the UI process and of its web process while it ran, beside the engine's
floor in the same run (the page fetching the same bytes raw and building the same Array).
Then write_file of 16 MiB beside the engine posting the JSON text that joining an array builds.
Goals: read_file <= 1.5x the floor at every size, growing no faster; UI-process peak <= 2x
the file at 256 MiB; write_file <= 1.0x the joined post.

    bench/e2e/read_file.py --program build/src/veska_workspace [--sizes 1,16] [--write 16]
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
    parser.add_argument("--write", type=int, default=16, help="write_file size in MiB (0: none)")
    args = parser.parse_args()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-read-file-"))
    files = []
    routes = {}
    for mib in (int(s) for s in args.sizes.split(",")):
        path = folder / f"{mib}.bin"
        write_file(path, mib * MIB)
        files.append({"path": str(path), "size": mib * MIB})
        routes[f"/raw/{mib * MIB}"] = lambda path=path: (path.read_bytes(), "application/octet-stream")
    written = folder / "written.bin"
    write = {"path": str(written), "size": args.write * MIB} if args.write else None
    config = json.dumps({"files": files, "write": write}).encode()
    processes = {}

    def reset():
        # The web process starts after the program; it exists once the page asks.
        processes.setdefault("web", web_process(processes["ui"]))
        for pid in processes.values():
            reset_peak(pid)
        return b"{}", "application/json"

    def peaks():
        kib = {name: status_kib(pid, "VmHWM") for name, pid in processes.items()}
        return json.dumps(kib).encode(), "application/json"

    routes.update({"/config.json": lambda: (config, "application/json"), "/reset": reset, "/peaks": peaks})
    sinks = {"/sink": lambda body: None}
    try:
        with harness.PrivateDesktop(), \
                harness.PageServer("read_file", routes=routes, sinks=sinks) as page, \
                harness.Program(args.program, "/tmp/veska-bench") as app:
            processes["ui"] = app.process.pid
            print("floor: the same bytes fetched raw over HTTP by the page, turned into the same Array")
            print(f"{'file':>8} {'floor':>9} {'read_file':>10} {'x floor':>7} {'UI peak':>9} {'x file':>6} "
                  f"{'web peak':>9} {'floor web':>9}  ok")
            seen = set()
            for entry in files:
                rows = {}
                for way in ("floor", "read_file"):
                    rows[way] = page.wait_for(lambda r: r.get("step") in ("read", "failed") and
                                              (r.get("size"), r.get("way")) not in seen and
                                              r.get("way") == way and r.get("size") == entry["size"],
                                              timeout=3600, what=f"{way} of {entry['size']}")
                    seen.add((entry["size"], way))
                failed = [r for r in rows.values() if r["step"] == "failed"]
                size = entry["size"]
                if failed:
                    print(f"{size // MIB:>5} MiB failed: {failed[0]['way']}: {failed[0]['error']}")
                    continue
                floor, read = rows["floor"], rows["read_file"]
                ui, web = read["peaks"]["ui"], read["peaks"]["web"]
                print(f"{size // MIB:>5} MiB {floor['ms'] / 1000:>7.2f} s {read['ms'] / 1000:>8.2f} s "
                      f"{read['ms'] / floor['ms']:>6.2f}x {ui // 1024:>5} MiB {ui * 1024 / size:>5.1f}x "
                      f"{web // 1024:>5} MiB {floor['peaks']['web'] // 1024:>5} MiB  "
                      f"{floor['ok'] and read['ok']}", flush=True)
            if write:
                report = page.wait_step("written", timeout=3600)
                same = written.exists() and written.read_bytes() == bytes((i + 1) % 251 for i in range(write["size"]))
                print(f"write_file {args.write} MiB: {report['ms'] / 1000:.2f} s; joined text posted: "
                      f"{report['joined'] / 1000:.2f} s; {report['ms'] / report['joined']:.2f}x; "
                      f"{'same bytes on disk' if same else 'OTHER BYTES ON DISK: ' + str(report['error'])}",
                      flush=True)
            page.wait_step("done", timeout=60)
            app.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
