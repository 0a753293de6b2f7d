"""The window, its loop and its popup menu, seen from outside the process."""

import os
import struct
import subprocess
import time
import unittest

from viewer import CAPTION, CLEAR_RGB, Viewer, ViewerTestCase, near, wait_for, wait_for_still


class ExecutableTest(ViewerTestCase):
    def test_is_a_32_bit_x86_elf_program(self):
        with open(os.path.join(os.environ["QUOR_BIN_DIR"], "quor"), "rb") as f:
            header = f.read(20)
        self.assertEqual(header[:4], b"\x7fELF")
        self.assertEqual(header[4], 1, "ELFCLASS32")
        self.assertEqual(struct.unpack("<H", header[18:20])[0], 3, "EM_386")


class NoDisplayTest(ViewerTestCase):
    def test_without_a_display_it_says_so_and_fails(self):
        quor = os.path.join(os.environ["QUOR_BIN_DIR"], "quor")
        env = dict(os.environ, DISPLAY=":65000")  # no server there
        run = subprocess.run([quor], env=env, capture_output=True, timeout=20)
        self.assertNotEqual(run.returncode, 0)
        self.assertEqual(run.stderr.decode().strip(), "quor: cannot open the X display ':65000'")


class WindowTest(ViewerTestCase):
    def test_caption_and_first_client_size(self):
        with Viewer(with_data=False) as v:
            self.assertEqual(v.window.get_wm_name(), CAPTION)
            self.assertEqual(v.client_size(), (312, 213))

    def test_frames_show_the_clear_colour(self):
        with Viewer(with_data=False) as v:
            wait_for(lambda: near(v.screenshot().pixel(10, 10), CLEAR_RGB),
                     what="a frame in the clear colour")
            # Everything but the frame-rate text is the clear colour.
            self.assertGreater(v.screenshot().fraction(lambda p: near(p, CLEAR_RGB)), 0.97)

    def test_escape_ends_the_process_with_status_0(self):
        with Viewer(with_data=False) as v:
            wait_for_still(v)  # the loop runs: the tap falls in two passes
            v.tap("Escape")
            self.assertEqual(v.exit_status(), 0)

    def test_a_close_request_ends_the_process(self):
        with Viewer(with_data=False) as v:
            v.request_close()
            self.assertEqual(v.exit_status(), 0)

    def test_a_close_through_the_window_manager_ends_the_process(self):
        with Viewer(with_data=False, window_manager=True) as v:
            v.request_close()
            self.assertEqual(v.exit_status(), 0)

    def test_escape_pressed_and_released_in_one_pump_ends_the_process(self):
        with Viewer(with_data=False) as v:
            v.x.grab_server()  # both events reach the viewer in one batch
            v.key_down("Escape")
            v.key_up("Escape")
            v.x.ungrab_server()
            v.x.sync()
            self.assertEqual(v.exit_status(), 0)


class PopupTest(ViewerTestCase):
    def test_right_release_opens_the_popup_at_the_point(self):
        with Viewer(with_data=False) as v:
            v.click(100, 80, button=3)
            popup = wait_for(v.popup, what="the popup menu")
            wx, wy = v.root_position()
            px, py = v.root_position(popup)
            self.assertLessEqual(abs(px - (wx + 100)), 2)
            self.assertLessEqual(abs(py - (wy + 80)), 2)
            v.tap("Escape")
            wait_for(lambda: v.popup() is None, what="the popup to close")
            # The Escape that closed the menu did not reach the form.
            time.sleep(0.3)
            self.assertIsNone(v.proc.poll())

    def test_left_and_middle_releases_open_nothing(self):
        with Viewer(with_data=False) as v:
            v.click(100, 80, button=1)
            v.click(120, 90, button=2)
            # A right click afterwards opens the popup: the earlier ones were seen and ignored.
            v.click(140, 100, button=3)
            popup = wait_for(v.popup, what="the popup menu")
            px, _ = v.root_position(popup)
            self.assertLessEqual(abs(px - (v.root_position()[0] + 140)), 2)


if __name__ == "__main__":
    unittest.main()
