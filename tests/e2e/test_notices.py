"""What the window says when something is wrong, and where the log and the pictures go when
the program's folder cannot be written."""

import os
import re
import shutil
import stat
import tempfile
import time

from viewer import (DATA_FILES, WINE, Viewer, ViewerTestCase, host_path, near, read_png,
                    wait_for, wait_for_still)

WHITE = (255, 255, 255)
# The notice panel ends 22 rows above the lower edge, above the frame-rate text; its last line
# of text is the 12 rows above that, inside the panel's edge of 6 pixels and padding of 4.
PANEL_BOTTOM = 22
LINE = 12


def notice_text_pixels(frame):
    """White text pixels on the last line of the notice panel."""
    bottom = frame.height - PANEL_BOTTOM - 4
    strip = frame.crop(10, bottom - LINE, frame.width - 10, bottom)
    return sum(1 for p in strip.pixels() if near(p, WHITE, 8))


def wait_for_notice(v, timeout=30):
    return wait_for(lambda: notice_text_pixels(v.screenshot()) > 20, timeout, "a notice")


def wait_for_no_notice(v, timeout=30):
    """A notice stays 6 seconds: it is gone well within the bound."""
    wait_for(lambda: notice_text_pixels(v.screenshot()) == 0, timeout, "the notice to go")


def truncated(name, keep=40):
    with open(os.path.join(os.environ["QUOR_BIN_DIR"], name), "rb") as f:
        return f.read()[:keep]


class NoticeTest(ViewerTestCase):
    def test_a_complete_scenes_first_frames_have_no_notice(self):
        with Viewer() as v:
            for _ in range(3):
                v.wait_for_drawing()
                self.assertEqual(notice_text_pixels(v.screenshot()), 0)
            self.assertEqual(v.stderr_lines(), [])

    def test_a_folder_without_vertices_says_there_is_no_scene_until_its_time_is_over(self):
        for files in ({"Vertices.sng": b""}, None):
            with self.subTest(empty=bool(files)):
                # Without Vertices.sng the folder holds nothing else either.
                with Viewer(with_data=bool(files), files=files) as v:
                    shown = wait_for_notice(v)
                    self.assertTrue(shown)
                    wait_for_no_notice(v)
                    frame = v.screenshot()
                    self.assertIsNone(v.proc.poll())
                    # Without a scene the frame is the clear colour with the frame rate.
                    lost = [l for l in v.stderr_lines() if l.startswith("Texture Lost")]
                    self.assertEqual(len(lost), 0 if files else 4, v.stderr_lines())
                    self.assertGreater(frame.width, 0)

    def test_a_texture_that_ends_early_is_told_in_the_window_and_not_the_log(self):
        with Viewer(files={"wall.tga": truncated("wall.tga")}) as v:
            wait_for_notice(v)
            self.assertEqual(v.stderr_lines(), [])
            self.assertEqual(v.log_lines(), [])
            wait_for_no_notice(v)

    def test_lost_textures_are_counted_in_the_window_and_each_logged(self):
        with Viewer(files={"Textures.txt": b"wall.tga\nnone.tga\nnor.tga\n"}) as v:
            wait_for_notice(v)
            lost = [l for l in v.log_lines() if l.startswith("Texture Lost: ")]
            self.assertEqual(len(lost), 2, v.log_lines())


class UserPlacesTest(ViewerTestCase):
    """The program's folder read-only, as an install in /usr is: the log and the pictures go to
    the user's own folders, in a home made for the test (as root the viewer runs as nobody)."""

    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="quor-home-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        if os.getuid() == 0:
            os.chown(self.home, 65534, 65534)

    def environment(self, **more):
        env = {"HOME": self.home, "XDG_STATE_HOME": None, "XDG_CONFIG_HOME": None}
        env.update(more)
        return env

    def picture_line(self, v):
        return wait_for(lambda: [l for l in v.stderr_lines() if "picture" in l], 20,
                        "the picture's line")[0]

    def test_the_log_and_the_pictures_go_to_the_users_folders(self):
        with Viewer(read_only=True, env=self.environment(),
                    files={"Textures.txt": b"wall.tga\nground.tga\nnone.tga\n"}) as v:
            wait_for_notice(v)
            state = os.path.join(self.home, ".local", "state", "quor")
            log = os.path.join(state, "Log.txt")
            wait_for(lambda: os.path.exists(log), 20, "the log in the state folder")
            with open(log, "rb") as f:
                self.assertEqual(f.read(), b"Texture Lost: " +
                                 os.path.join(v.folder, "none.tga").encode() + b"\r\n")
            self.assertEqual(stat.S_IMODE(os.stat(state).st_mode), 0o700)
            self.assertFalse(os.path.exists(os.path.join(v.folder, "Log.txt")))
            wait_for_no_notice(v)

            wait_for_still(v)
            v.tap("F12")
            line = self.picture_line(v)
            match = re.fullmatch(r"quor: picture saved as (.*)", line)
            self.assertTrue(match, line)
            self.assertEqual(os.path.dirname(match.group(1)), os.path.join(self.home, "Pictures"))
            self.assertEqual(read_png(match.group(1)).width, v.client_size()[0])
            wait_for_notice(v)  # the saved picture, told in the window
            self.assertEqual(sorted(os.listdir(v.folder)), sorted(["quor", "Textures.txt"] +
                                                                  DATA_FILES))

    def test_the_pictures_folder_of_user_dirs_and_an_absolute_state_home(self):
        config = os.path.join(self.home, ".config")
        os.mkdir(config)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write('# written by the test\nXDG_PICTURES_DIR="$HOME/Фото"\n')
        state_home = os.path.join(self.home, "state")
        for path in (config, os.path.join(config, "user-dirs.dirs")):
            if os.getuid() == 0:
                os.chown(path, 65534, 65534)
        with Viewer(read_only=True, env=self.environment(XDG_STATE_HOME=state_home),
                    files={"lightmap.tga": b"\0\0\2"}) as v:  # lost: a depth of 0
            log = os.path.join(state_home, "quor", "Log.txt")
            wait_for(lambda: os.path.exists(log), 20, "the log in XDG_STATE_HOME")
            wait_for_still(v)
            v.tap("F12")
            line = self.picture_line(v)
            self.assertTrue(line.startswith("quor: picture saved as " +
                                            os.path.join(self.home, "Фото", "quor-")), line)

    def test_a_pictures_folder_that_cannot_be_made_is_told_and_the_viewer_goes_on(self):
        os.chmod(self.home, 0o555)
        with Viewer(read_only=True, env=self.environment()) as v:
            if os.getuid() != 0 and os.access(self.home, os.W_OK):
                self.skipTest("the home stays writable")
            wait_for_still(v)
            self.assertEqual(notice_text_pixels(v.screenshot()), 0)
            v.tap("F12")
            self.assertEqual(self.picture_line(v), "quor: no picture saved: cannot make the "
                             "folder " + os.path.join(self.home, "Pictures"))
            wait_for_notice(v)
            self.assertIsNone(v.proc.poll())
