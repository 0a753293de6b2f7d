"""Start-up in a folder without data files: the log, the created files, a running viewer."""

import os
import unittest

from viewer import (CLEAR_RGB, GEOMETRY_FILES as GEOMETRY, TEXTURE_FILES as TEXTURES, Viewer,
                    ViewerTestCase, near, program_path, wait_for, wait_for_still)


class MissingDataTest(ViewerTestCase):
    def test_missing_files_are_logged_created_and_the_viewer_runs(self):
        with Viewer(with_data=False) as v:
            expected = ["Texture Lost: " + program_path(v.folder, name) for name in TEXTURES]
            wait_for(lambda: len(v.log_lines()) == 4, what="four log lines")
            self.assertEqual(v.log_lines(), expected)
            wait_for_still(v)  # frames: the geometry, loaded after the textures, is there too
            for name in GEOMETRY:
                path = os.path.join(v.folder, name)
                self.assertTrue(os.path.isfile(path), name)
                self.assertEqual(os.path.getsize(path), 0, name)
            for name in TEXTURES:
                self.assertFalse(os.path.exists(os.path.join(v.folder, name)), name)
            self.assertIsNone(v.proc.poll())
            wait_for_still(v)  # the loop runs: the tap falls in two passes
            self.assertEqual(v.quit_with_escape(), 0)

    def test_runs_append_to_the_log(self):
        with Viewer(with_data=False, files={"Log.txt": b"earlier line\r\n"}) as v:
            wait_for(lambda: len(v.log_lines()) == 5, what="the new lines after the old")
            lines = v.log_lines()
            self.assertEqual(lines[0], "earlier line")
            self.assertTrue(lines[1].startswith("Texture Lost: "))
            wait_for_still(v)
            self.assertEqual(v.quit_with_escape(), 0)

    def test_every_log_line_also_goes_to_standard_error(self):
        with Viewer(with_data=False) as v:
            wait_for(lambda: len(v.log_lines()) == 4, what="four log lines")
            wait_for(lambda: len(v.stderr_lines()) >= 4, what="four lines on stderr")
            self.assertEqual(v.stderr_lines(), v.log_lines())

    def test_a_fifo_named_log_txt_holds_nothing_up(self):
        def make_fifo(v):
            os.mkfifo(os.path.join(v.folder, "Log.txt"))

        with Viewer(with_data=False, before_start=make_fifo) as v:
            # Frames are drawn although no one reads the FIFO, and the lines still reach the user.
            wait_for(lambda: near(v.screenshot().pixel(10, 10), CLEAR_RGB),
                     what="a frame in the clear colour")
            wait_for(lambda: any(line.startswith("Texture Lost: ") for line in v.stderr_lines()),
                     what="the lines on stderr")
            v.tap("Escape")
            self.assertEqual(v.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
