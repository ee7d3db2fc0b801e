"""Runs the real program in a real window against a test page on localhost:3000.

The page reports what it sees by POSTing JSON to /report; a scenario waits for reports and
asserts them. A page imports /e2e.mjs for `report` and for `until`, which waits with a deadline
for what the page observes (a layout, a window state) to settle before reporting it.

run_e2e.py runs every scenario on a PrivateDesktop of its own, never on the caller's display.
"""
import errno
import http.server
import json
import os
import pathlib
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time

import port_owner
from desktop import PrivateDesktop, spawn, stop  # noqa: F401 (PrivateDesktop: for the runners)

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
PAGE_HELPERS = pathlib.Path(__file__).resolve().parent / "pages" / "e2e.mjs"
# The first line of an AddressSanitizer, LeakSanitizer or UBSan report.
SANITIZER_REPORT = re.compile(r"^==\d+==ERROR: \w+Sanitizer|^\S+:\d+:\d+: runtime error: ", re.MULTILINE)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


def wait_until(condition, timeout=30, what="a condition"):
    """Polls `condition` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


def _claim_ipv6_loopback(port):
    """Holds [::1]:port for the run, so that "localhost" cannot reach another server there.
    None where the machine has no IPv6 loopback."""
    try:
        claim = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    except OSError:
        return None
    try:
        claim.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        claim.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        claim.bind(("::1", port))
        return claim
    except OSError as error:
        claim.close()
        if error.errno == errno.EADDRINUSE:
            raise
        return None


def _port_taken(port):
    return Failure(f"port {port} is taken, {port_owner.describe(port)}: the real-window tests serve their pages "
                   f"there; stop that server and run them again")


def require_free_port(host="127.0.0.1", port=3000):
    """Fails at once when the pages' port is taken, before anything slow starts."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind((host, port))
            claim = _claim_ipv6_loopback(port)
        except OSError as error:
            if error.errno != errno.EADDRINUSE:
                raise
            raise _port_taken(port) from None
    if claim:
        claim.close()


class PageServer:
    """Serves tests/e2e/pages/<scenario>/ at / and collects the page's reports."""

    def __init__(self, scenario, host="127.0.0.1", port=3000, routes=None, sinks=None):
        self.reports = []
        self.requests = []  # every GET's path, query included, in the order received
        self.condition = threading.Condition()
        self.root = HERE / "pages" / scenario
        self.routes = routes or {}
        self.sinks = sinks or {}  # path -> function given the body of a POST there
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=str(server.root), **kwargs)

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def do_GET(self):
                with server.condition:
                    server.requests.append(self.path)
                path = self.path.split("?", 1)[0]
                if path == "/page-api.mjs":
                    return self.send_body((ROOT / "shell" / "js" / "page-api.mjs").read_bytes(), "text/javascript")
                if path == "/e2e.mjs":
                    return self.send_body(PAGE_HELPERS.read_bytes(), "text/javascript")
                if path in server.routes:
                    body, content_type = server.routes[path]()
                    return self.send_body(body, content_type)
                return super().do_GET()

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                path = self.path.split("?", 1)[0]
                if path in server.sinks:
                    server.sinks[path](self.rfile.read(length))
                    return self.send_body(b"{}", "application/json")
                data = json.loads(self.rfile.read(length) or b"null")
                with server.condition:
                    server.reports.append(data)
                    server.condition.notify_all()
                self.send_body(b"{}", "application/json")

            def send_body(self, body, content_type):
                self.send_response(200)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            allow_reuse_address = True

        # The program's address is fixed, so a taken port cannot be worked around: say who has it.
        self.ipv6_claim = None
        try:
            self.ipv6_claim = _claim_ipv6_loopback(port)
            self.httpd = Server((host, port), Handler)
        except OSError as error:
            if self.ipv6_claim:
                self.ipv6_claim.close()
            if error.errno != errno.EADDRINUSE:
                raise
            raise _port_taken(port) from None
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()
        if self.ipv6_claim:
            self.ipv6_claim.close()

    def wait_for(self, predicate, timeout=60, what="a report"):
        """Waits for the first report that satisfies `predicate` and returns it."""
        deadline = time.monotonic() + timeout
        with self.condition:
            while True:
                for report in self.reports:
                    if predicate(report):
                        return report
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"timed out waiting for {what}; reports so far: {self.reports!r}")
                self.condition.wait(left)

    def wait_step(self, step, timeout=60):
        return self.wait_for(lambda r: isinstance(r, dict) and r.get("step") == step, timeout, f"step {step!r}")


def wait_for_window(name, timeout=60):
    """The id of the first visible window whose name matches the regular expression `name`."""
    def find():
        try:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                                   text=True, timeout=30)
        except subprocess.TimeoutExpired:
            return []
        return found.stdout.split()
    return wait_until(find, timeout, f"a visible window named {name!r}")[0]


class Program:
    """The program under test, with a private profile folder and standard error captured."""

    def __init__(self, binary, artifacts, env=None):
        self.binary = str(pathlib.Path(binary).resolve())
        self.artifacts = pathlib.Path(artifacts)
        self.artifacts.mkdir(parents=True, exist_ok=True)
        self.home = pathlib.Path(tempfile.mkdtemp(prefix="veska-e2e-"))
        self.env = dict(os.environ)
        self.env.update({"XDG_DATA_HOME": str(self.home / "data"), "XDG_CACHE_HOME": str(self.home / "cache"),
                         "XDG_CONFIG_HOME": str(self.home / "config"), "LC_ALL": "C.UTF-8",
                         "NO_AT_BRIDGE": "1", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"})
        self.env.update(env or {})
        self.process = None
        self.stderr_path = self.home / "stderr.txt"

    def __enter__(self):
        self.stderr_file = open(self.stderr_path, "wb")
        self.process = spawn([self.binary], env=self.env, cwd=self.home, stdout=subprocess.DEVNULL,
                             stderr=self.stderr_file)
        return self

    def __exit__(self, exc_type, *exc):
        stop(self.process)
        try:
            self.check_sanitizers()
        except Failure as report:
            if exc_type is None:
                raise
            print(report)  # most likely the cause of the failure in flight
        finally:
            self.stderr_file.close()
            shutil.rmtree(self.home, ignore_errors=True)

    def check_sanitizers(self):
        """Fails with the report when a sanitizer of a sanitized program reported an error or a
        leak (a program built without them never writes one)."""
        text = self.stderr()
        found = SANITIZER_REPORT.search(text)
        if found:
            code = self.process.poll()
            before = text[max(0, found.start() - 1500):found.start()]
            raise Failure(f"the sanitizers reported (exit code {code}), after:\n{before}\n"
                          f"the report:\n{text[found.start():][:6000]}")

    def stderr(self):
        self.stderr_file.flush()
        return self.stderr_path.read_text(errors="replace")

    def window_id(self, timeout=60):
        return wait_for_window("^VESKA$", timeout)

    def screenshot(self, name):
        path = self.artifacts / f"{name}.png"
        subprocess.run(["import", "-window", "root", str(path)], check=False, timeout=30)
        return path

    def close(self, timeout=60):
        """Closes the window as a user would and returns the exit code."""
        subprocess.run(["wmctrl", "-c", "VESKA"], check=False, timeout=10)
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window was closed")
        self.check_sanitizers()
        return code
