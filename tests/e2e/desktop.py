"""A desktop of the run's own: an Xvfb display, openbox on it and a private session bus, whatever
DISPLAY says. Every child ends with the run, even when the run is killed (CTest's timeout).

The display number is drawn at random far above the low numbers, and the server takes its lock
file there. Left to choose (-displayfd alone), Xvfb takes the lowest number whose abstract socket
is free in its own network namespace, with no lock file: runs in other namespaces then take :0
too, and share its socket file and keymap file in /tmp and /var/lib/xkb. A desktop that does not
come up is started again, whole, on another number."""
import ctypes
import os
import random
import select
import signal
import subprocess
import tempfile
import time

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


class DesktopError(Exception):
    pass


def _die_with_parent():
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def spawn(args, **kwargs):
    """Popen for a child that must not outlive this process."""
    return subprocess.Popen(args, preexec_fn=_die_with_parent, **kwargs)


def stop(process, timeout=5):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _read_line(fd, timeout, what):
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise DesktopError(f"{what} did not start within {timeout} s")
        chunk = os.read(fd, 64)
        if not chunk:
            raise DesktopError(f"{what} ended before it started")
        data += chunk
    return data.decode().strip()


def _names_window_manager():
    try:
        probe = subprocess.run(["wmctrl", "-m"], capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return False  # a busy machine: ask again while the deadline allows
    return probe.returncode == 0 and "Name:" in probe.stdout


class PrivateDesktop:
    """Sets DISPLAY, DBUS_SESSION_BUS_ADDRESS and the like in os.environ for the time it is
    entered, so that the program, xdotool, wmctrl and import all act on it alone."""

    # Far above the numbers that a server choosing its own (from 0 up) or a user's session takes.
    DISPLAYS = range(100, 30000)

    def __init__(self, screen="1920x1200x24", timeout=60, attempts=3,
                 window_manager=("openbox", "--sm-disable")):
        self.screen = screen
        self.timeout = timeout
        self.attempts = attempts
        self.window_manager = list(window_manager)
        self.children = []
        self.failures = []  # why each failed start failed, in order
        self.saved_env = None
        self.wm_config = None

    def __enter__(self):
        self.saved_env = dict(os.environ)
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self._stop_children()
        if self.saved_env is not None:
            os.environ.clear()
            os.environ.update(self.saved_env)
            self.saved_env = None

    def _stop_children(self):
        for process in reversed(self.children):
            stop(process)
            if process.stdout:
                process.stdout.close()
        self.children.clear()
        if self.wm_config is not None:
            self.wm_config.cleanup()
            self.wm_config = None

    def _start(self):
        for number in random.sample(self.DISPLAYS, self.attempts):
            try:
                self._start_on(f":{number}")
                return
            except DesktopError as failure:
                self.failures.append(str(failure))
                self._stop_children()
                os.environ.clear()
                os.environ.update(self.saved_env)
        raise DesktopError(f"no desktop came up in {self.attempts} attempts: " + "; ".join(self.failures))

    def _start_on(self, display):
        read_end, write_end = os.pipe()
        try:
            # With a number given, -displayfd still says when the server is ready.
            self.children.append(spawn(["Xvfb", display, "-displayfd", str(write_end), "-screen", "0", self.screen,
                                        "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            os.close(write_end)
            write_end = None
            self.display = ":" + _read_line(read_end, self.timeout, f"Xvfb on {display}")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

        bus = spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.children.append(bus)
        self.bus_address = _read_line(bus.stdout.fileno(), self.timeout, "the session bus")

        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "DESKTOP_STARTUP_ID", "SESSION_MANAGER"):
            os.environ.pop(name, None)
        # The user's settings stay untouched: nothing is read from or written to them.
        os.environ.update({"DISPLAY": self.display, "GDK_BACKEND": "x11", "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
                           "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})

        # openbox with its packaged configuration, not the user's.
        self.wm_config = tempfile.TemporaryDirectory(prefix="veska-openbox-")
        wm = spawn(self.window_manager, env=dict(os.environ, XDG_CONFIG_HOME=self.wm_config.name),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.children.append(wm)
        deadline = time.monotonic() + self.timeout
        while True:
            if wm.poll() is not None:
                raise DesktopError(f"the window manager ended with {wm.returncode} on {self.display}")
            if _names_window_manager():
                break
            if time.monotonic() > deadline:
                raise DesktopError(f"the window manager did not manage {self.display} within {self.timeout} s")
            time.sleep(0.05)
