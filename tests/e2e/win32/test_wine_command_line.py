"""quor.exe's own words: --help, --version and a wrong option on the streams it is given, or
through the console program that starts it, and a start-up failure that names its cause."""

import unittest

import test_command_line


class CommandLineTest(test_command_line.CommandLineTest):
    def test_a_console_program_that_starts_it_passes_its_words_on(self):
        help_text = self.run_quor("--help").stdout
        run = self.run_quor("--help", starter=["cmd", "/c"])
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, help_text, ""))
        run = self.run_quor("--bogus", starter=["cmd", "/c"])
        self.assertEqual((run.returncode, run.stdout), (2, ""))
        self.assertEqual(run.stderr, "quor: unknown option '--bogus'\n" + help_text)

    def test_without_a_window_system_the_failure_is_named_and_nothing_waits(self):
        # No X display: Wine cannot make the window. Standard error is given, so no message
        # box waits for a click: the program ends on its own within the run's bound.
        run = self.run_quor()
        self.assertEqual((run.returncode, run.stdout), (1, ""))
        self.assertEqual(run.stderr, "quor: cannot open the window\n")

    @unittest.skip("names the X display the Linux viewer opens; Wine opens it on its own")
    def test_without_a_display_the_message_names_it(self):
        pass

    @unittest.skip("the Linux viewer's GLX check; under Wine, Wine's X11 driver uses GLX")
    def test_an_x_server_without_glx_is_named_as_such(self):
        pass


if __name__ == "__main__":
    unittest.main()
