"""The harness fails a scenario when a sanitizer of the program under test reports, and only then."""
import pathlib
import shutil
import tempfile
import unittest

from harness import Failure, Program

REPORTS = {
    "a leak": "==4242==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 64 byte(s)\n",
    "a memory error": "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020\n",
    "undefined behaviour": "src/lib/x.cpp:12:5: runtime error: signed integer overflow\n",
}
# Lines a clean run may write that only look alike.
CLEAN = ("console: Uncaught runtime error: in the page\n"
         "the program's own report mentions AddressSanitizer and ERROR: LeakSanitizer in passing\n")


class SanitizerReports(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="veska-harness-"))
        self.addCleanup(shutil.rmtree, self.folder)

    def program(self, stderr_text, code):
        """A stand-in for the program that writes `stderr_text` and ends with `code`."""
        (self.folder / "stderr.txt").write_text(stderr_text)
        script = self.folder / "program"
        script.write_text(f"#!/bin/sh\ncat '{self.folder / 'stderr.txt'}' >&2\nexit {code}\n")
        script.chmod(0o755)
        return script

    def run_to_end(self, script):
        with Program(script, self.folder / "artifacts", env={"DISPLAY": ""}) as app:
            app.process.wait(timeout=30)

    def test_a_report_fails_the_scenario(self):
        for name, report in REPORTS.items():
            for code in (0, 1):
                with self.subTest(name, code=code):
                    expected = rf"the sanitizers reported \(exit code {code}\)"
                    with self.assertRaisesRegex(Failure, expected) as raised:
                        self.run_to_end(self.program("starting\n" + report, code))
                    self.assertIn(report.splitlines()[0], str(raised.exception))

    def test_a_clean_run_passes(self):
        self.run_to_end(self.program(CLEAN, 0))


if __name__ == "__main__":
    unittest.main()
