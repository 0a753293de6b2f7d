"""The program's own words: --help, --version, a wrong option, and why it cannot start."""

import os
import shutil
import subprocess
import tempfile
import unittest

from viewer import WINE, ViewerTestCase, Xvfb, program_path

PROGRAM = "quor.exe" if WINE else "quor"


class CommandLineTest(ViewerTestCase):
    def setUp(self):
        super().setUp()
        # A copy of its own, so that the folder it names is known; no data files.
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c") if WINE else None
        self.folder = os.path.realpath(tempfile.mkdtemp(prefix="quor-e2e-", dir=drive_c))
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(os.path.join(os.environ["QUOR_BIN_DIR"], PROGRAM), self.folder)
        # The folder as the program names it.
        self.shown_folder = program_path(self.folder, PROGRAM)[:-len(PROGRAM) - 1]

    def run_quor(self, *args, display=None, starter=()):
        """Runs the copy with the arguments, through the starter command when given; display
        None means DISPLAY unset."""
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        if display is not None:
            env["DISPLAY"] = display
        command = [*starter, program_path(self.folder, PROGRAM), *args]
        # Wine takes longer to start, the more so in a prefix that other programs just used.
        return subprocess.run([WINE, *command] if WINE else command, env=env,
                              capture_output=True, timeout=60 if WINE else 20, text=True)

    def test_help_and_version_need_no_display(self):
        for args in (["--help"], ["-h"], ["/?"]):
            with self.subTest(args=args):
                run = self.run_quor(*args)
                self.assertEqual(run.returncode, 0)
                self.assertEqual(run.stderr, "")
                self.assertTrue(run.stdout.startswith("Usage: quor "))
                for part in ("Usage: quor [DIR | FILE] ", "Escape", "Lighting", "Wireframe",
                             "Vertices.sng", "Textures.txt", "Log.txt", self.shown_folder + ".\n"):
                    self.assertIn(part, run.stdout)
        run = self.run_quor("--version")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertRegex(run.stdout, r"^quor \d+\.\d+\.\d+\n$")
        # Nothing was written beside the program: no log, no empty geometry files.
        self.assertEqual(os.listdir(self.folder), [PROGRAM])

    def test_an_unknown_option_prints_the_usage_on_standard_error_with_status_2(self):
        help_text = self.run_quor("--help").stdout
        here = program_path(self.folder, "")[:-1]
        cases = [(["--bogus"], "quor: unknown option '--bogus'\n"),
                 (["-x"], "quor: unknown option '-x'\n"),
                 ([here, here], f"quor: one scene folder or model file only, not also '{here}'\n")]
        for args, first_line in cases:
            with self.subTest(args=args):
                run = self.run_quor(*args, display=":65000")
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stdout, "")
                self.assertEqual(run.stderr, first_line + help_text)

    def test_an_argument_that_names_nothing_gives_one_line_and_status_2(self):
        missing = program_path(self.folder, "no such scene")
        a_file = program_path(self.folder, PROGRAM)
        deeper = a_file + ("\\" if WINE else "/") + "deeper"
        cases = [(path, f"quor: '{path}' does not exist: neither a scene folder nor a model file\n")
                 for path in (missing, deeper)]
        for arg, message in cases:
            with self.subTest(arg=arg):
                # The folder is checked before the display is opened: no display is needed.
                run = self.run_quor(arg, display=":65000")
                self.assertEqual((run.returncode, run.stdout, run.stderr), (2, "", message))
        self.assertEqual(os.listdir(self.folder), [PROGRAM])  # nothing written anywhere

    def test_without_a_display_the_message_names_it(self):
        cases = [(":65000", "quor: cannot open the X display ':65000'\n"),
                 ("", "quor: cannot open the X display: DISPLAY is not set\n"),
                 (None, "quor: cannot open the X display: DISPLAY is not set\n")]
        for display, message in cases:
            with self.subTest(display=display):
                run = self.run_quor(display=display)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr, message)

    def test_an_x_server_without_glx_is_named_as_such(self):
        xvfb = Xvfb(server_args=["-extension", "GLX"])
        try:
            run = self.run_quor(display=xvfb.name)
        finally:
            xvfb.close()
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, "quor: the X server has no GLX extension\n")


if __name__ == "__main__":
    unittest.main()
