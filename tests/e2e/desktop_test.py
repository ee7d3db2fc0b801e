"""The private desktop: a start that fails is made again, whole, on another display, and nothing
of a failed start is left running."""
import os
import pathlib
import re
import subprocess
import tempfile
import unittest

from desktop import DesktopError, PrivateDesktop

# A window manager that ends with 1 on its first start, as openbox does when it cannot open the
# display, and is openbox from then on.
FAILS_ONCE = 'if [ -e "$1" ]; then exec openbox --sm-disable; fi; : > "$1"; exit 1'


def servers_on(display):
    """The processes of an X server started for `display`."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        try:
            args = (entry / "cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        if args[:2] == [b"Xvfb", display.encode()]:
            found.append(int(entry.name))
    return found


def failed_display(failure):
    return re.search(r" on (:\d+)", failure).group(1)


class FailedStarts(unittest.TestCase):
    def setUp(self):
        self.saved_env = dict(os.environ)
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_a_window_manager_that_fails_once_gets_a_new_desktop(self):
        marker = os.path.join(self.folder.name, "failed-once")
        with PrivateDesktop(window_manager=["sh", "-c", FAILS_ONCE, "sh", marker]) as desktop:
            self.assertEqual(len(desktop.failures), 1, desktop.failures)
            self.assertIn("the window manager ended with 1", desktop.failures[0])
            first = failed_display(desktop.failures[0])
            self.assertNotEqual(first, desktop.display)
            self.assertEqual(servers_on(first), [], "the failed start's X server still runs")
            self.assertEqual(os.environ["DISPLAY"], desktop.display)
            probe = subprocess.run(["wmctrl", "-m"], capture_output=True, text=True, timeout=30)
            self.assertIn("Name: Openbox", probe.stdout)
            children = list(desktop.children)
        self.assertTrue(all(child.poll() is not None for child in children), "a child outlived the desktop")
        self.assertEqual(dict(os.environ), self.saved_env)

    def test_a_desktop_that_never_comes_up_fails_with_every_reason(self):
        desktop = PrivateDesktop(attempts=3, window_manager=["sh", "-c", "exit 1"])
        with self.assertRaises(DesktopError) as raised:
            with desktop:
                self.fail("entered a desktop without a window manager")
        self.assertRegex(str(raised.exception), r"^no desktop came up in 3 attempts: ")
        self.assertEqual(len(desktop.failures), 3)
        displays = {failed_display(failure) for failure in desktop.failures}
        self.assertEqual(len(displays), 3, desktop.failures)
        for display in displays:
            self.assertEqual(servers_on(display), [], f"the X server of {display} still runs")
        self.assertEqual(dict(os.environ), self.saved_env)


if __name__ == "__main__":
    unittest.main()
