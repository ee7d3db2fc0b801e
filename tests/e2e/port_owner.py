"""Who listens on a TCP port of this machine: from /proc/net/tcp and /proc/*/fd, else `ss`."""
import os
import pathlib
import shutil
import subprocess

LISTEN = "0A"


def _listening_inodes(port):
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            lines = pathlib.Path(table).read_text().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            if len(fields) > 9 and fields[3] == LISTEN and int(fields[1].rsplit(":", 1)[1], 16) == port:
                inodes.add(fields[9])
    return inodes


def _command_line(pid):
    try:
        raw = pathlib.Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return "?"
    words = raw.replace(b"\0", b" ").decode(errors="replace").split()
    text = " ".join(words) or "?"
    return text if len(text) <= 160 else text[:157] + "..."


def _holders(inodes):
    sockets = {f"socket:[{inode}]" for inode in inodes}
    found = []
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit():
            continue
        try:
            fds = os.scandir(f"/proc/{entry.name}/fd")
            targets = {os.readlink(fd.path) for fd in fds}
        except OSError:
            continue  # ended meanwhile, or another user's
        if targets & sockets:
            found.append(f"pid {entry.name} ({_command_line(entry.name)})")
    return found


def describe(port):
    """A phrase naming what listens on `port`, for a failure message."""
    inodes = _listening_inodes(port)
    holders = _holders(inodes) if inodes else []
    if holders:
        return "held by " + ", ".join(holders)
    if shutil.which("ss"):
        out = subprocess.run(["ss", "-Hltnp", f"sport = :{port}"], capture_output=True, text=True).stdout.strip()
        if out:
            return "held by: " + " | ".join(" ".join(line.split()) for line in out.splitlines())
    if inodes:
        return "held by a process this user cannot see"
    return "in use, though nothing is seen listening on it"
