"""Start-up in a folder without data files: the log, no files made, a running viewer; links in
the folder are not followed for writing."""

import os
import shutil
import tempfile
import unittest

from viewer import (CLEAR_RGB, GEOMETRY_FILES as GEOMETRY, TEXTURE_FILES as TEXTURES, Viewer,
                    ViewerTestCase, near, program_path, wait_for, wait_for_still)


class MissingDataTest(ViewerTestCase):
    def test_missing_files_are_logged_not_made_and_the_viewer_runs(self):
        with Viewer(with_data=False) as v:
            expected = ["Texture Lost: " + program_path(v.folder, name) for name in TEXTURES]
            wait_for(lambda: len(v.log_lines()) == 4, what="four log lines")
            self.assertEqual(v.log_lines(), expected)
            wait_for_still(v)  # frames: the geometry, loaded after the textures, is there too
            for name in GEOMETRY + TEXTURES:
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

        home = self.home()
        with Viewer(with_data=False, before_start=make_fifo, env=home_environment(home)) as v:
            # Frames are drawn although no one reads the FIFO, and the lines still reach the user.
            wait_for(lambda: near(v.screenshot().pixel(10, 10), CLEAR_RGB),
                     what="a frame in the clear colour")
            wait_for(lambda: any(line.startswith("Texture Lost: ") for line in v.stderr_lines()),
                     what="the lines on stderr")
            v.tap("Escape")
            self.assertEqual(v.exit_status(), 0)
        self.assertEqual(len(user_log_lines(home)), 4, "the log went to the user's folder")

    def home(self):
        home = tempfile.mkdtemp(prefix="quor-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        return home

    def test_a_log_txt_linked_elsewhere_is_not_written_and_the_log_goes_to_the_user(self):
        home = self.home()
        profile = os.path.join(home, ".profile")
        with open(profile, "w") as f:
            f.write("echo hello\n")

        def link_log(v):
            os.symlink(profile, os.path.join(v.folder, "Log.txt"))

        # A name that would run as a command where the lines ended up in a shell's file.
        textures = b"$(touch PWNED)\x1b[2J\n"
        with Viewer(with_data=False, files={"Textures.txt": textures}, before_start=link_log,
                    env=home_environment(home)) as v:
            lines = wait_for(lambda: len(user_log_lines(home)) >= 2 and user_log_lines(home),
                             what="the lines in the user's log")
            self.assertTrue(os.path.islink(os.path.join(v.folder, "Log.txt")))
            self.assertEqual(lines[0], program_path(v.folder, "Textures.txt") +
                             ":1: '$(touch PWNED)\\x1B[2J' is not a plain file name in the "
                             "scene folder; texture id 0 gets none")
            wait_for_still(v)
            self.assertEqual(v.quit_with_escape(), 0)
        with open(profile) as f:
            self.assertEqual(f.read(), "echo hello\n")


class DataFileLinkTest(ViewerTestCase):
    """A data file that is a link to nowhere: it reads as missing, and nothing is made at its
    target (the data files are opened read-only)."""

    def test_a_dangling_link_of_a_data_file_makes_no_file(self):
        outside = tempfile.mkdtemp(prefix="quor-outside-")
        self.addCleanup(shutil.rmtree, outside, ignore_errors=True)
        target = os.path.join(outside, "Normals.sng")

        def link_normals(v):
            os.remove(os.path.join(v.folder, "Normals.sng"))
            os.symlink(target, os.path.join(v.folder, "Normals.sng"))

        with Viewer(before_start=link_normals) as v:
            wait_for_still(v)
            self.assertFalse(os.path.lexists(target))
            self.assertTrue(os.path.islink(os.path.join(v.folder, "Normals.sng")))
            self.assertEqual(v.quit_with_escape(), 0)


def home_environment(home):
    return {"HOME": home, "XDG_STATE_HOME": None}


def user_log_lines(home):
    path = os.path.join(home, ".local", "state", "quor", "Log.txt")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        return f.read().decode("utf-8").split("\r\n")[:-1]


if __name__ == "__main__":
    unittest.main()
