"""The window, its loop and its popup menu, seen from outside the process."""

import os
import struct
import subprocess
import unittest

from Xlib import X, Xatom

from viewer import CAPTION, CLEAR_RGB, Viewer, ViewerTestCase, near, wait_for, wait_for_still

WHITE = (255, 255, 255)


def stale_window_manager_record(v):
    """What a window manager that has exited leaves behind: the root names its check window,
    which no longer exists."""
    root = v.x.screen().root
    check = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    root.change_property(v.x.intern_atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32,
                         [check.id])
    check.destroy()
    v.x.sync()


def overlay_drawn(v):
    """White glyphs of the frame-rate text in the lower right corner."""
    width, height = v.client_size()
    corner = v.screenshot().crop(width - 60, height - 24, width, height)
    return corner.fraction(lambda p: near(p, WHITE, 8)) > 0.01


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
            # Everything above the notices of what is missing and the frame-rate text is the
            # clear colour.
            frame = v.screenshot()
            upper = frame.crop(0, 0, frame.width, frame.height // 2)
            self.assertGreater(upper.fraction(lambda p: near(p, CLEAR_RGB)), 0.99)

    def test_escape_ends_the_process_with_status_0(self):
        with Viewer(with_data=False) as v:
            wait_for_still(v)  # the loop runs: the tap falls in two passes
            self.assertEqual(v.quit_with_escape(), 0)

    def test_a_close_request_ends_the_process(self):
        with Viewer(with_data=False) as v:
            v.request_close()
            self.assertEqual(v.exit_status(), 0)

    def test_a_close_through_the_window_manager_ends_the_process(self):
        with Viewer(with_data=False, window_manager=True) as v:
            v.request_close()
            self.assertEqual(v.exit_status(), 0)

    def test_a_stale_window_manager_record_does_not_end_it(self):
        with Viewer(with_data=False, before_start=stale_window_manager_record) as v:
            wait_for(lambda: overlay_drawn(v) or v.proc.poll() is not None,
                     what="the frame-rate text")
            self.assertIsNone(v.proc.poll(), v.stderr_lines())
            v.tap("Escape")
            self.assertEqual(v.exit_status(), 0)

    def test_a_huge_resize_is_set_back_to_what_gl_draws(self):
        with Viewer(with_data=False) as v:
            hints = v.window.get_wm_normal_hints()
            self.assertTrue(hints.flags & 32, "PMaxSize")  # advertised
            self.assertTrue(0 < hints.max_width <= 8192 and 0 < hints.max_height <= 8192)
            v.resize(32767, 32767)
            wait_for(lambda: v.client_size() == (hints.max_width, hints.max_height)
                     or v.proc.poll() is not None, what="the size set back")
            self.assertIsNone(v.proc.poll())
            # The loop goes on at that size (most of the window is off the screen).
            corner = lambda: v.window.get_image(0, 0, 8, 8, X.ZPixmap, 0xFFFFFFFF).data[:3]
            wait_for(lambda: near(tuple(corner()[::-1]), CLEAR_RGB), what="frames drawn")
            v.tap("Escape")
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
            popup = v.open_popup(100, 80)
            wx, wy = v.root_position()
            px, py = v.root_position(popup)
            self.assertLessEqual(abs(px - (wx + 100)), 2)
            self.assertLessEqual(abs(py - (wy + 80)), 2)
            v.tap("Escape")
            wait_for(lambda: v.popup() is None, what="the popup to close")
            # The Escape that closed the menu did not reach the form: its loop goes round again
            # (the first frame may be the pass the menu opened in).
            v.wait_for_drawing()
            v.wait_for_drawing()
            self.assertIsNone(v.proc.poll())

    def test_left_and_middle_releases_open_nothing(self):
        with Viewer(with_data=False) as v:
            v.click(100, 80, button=1)
            v.click(120, 90, button=2)
            # A right click afterwards opens the popup: the earlier ones were seen and ignored.
            popup = v.open_popup(140, 100)
            px, _ = v.root_position(popup)
            self.assertLessEqual(abs(px - (v.root_position()[0] + 140)), 2)

    def test_a_popup_taken_away_by_another_client_lets_the_viewer_go_on(self):
        with Viewer(with_data=False) as v:
            v.click(100, 80, button=3)
            popup = wait_for(v.popup, what="the popup menu")
            popup.destroy()
            v.x.sync()
            wait_for(lambda: v.popup() is None, what="the popup to go")
            # Frames again (the loop stood still while the menu was open), then Escape ends it.
            wait_for(lambda: overlay_drawn(v), what="the frame-rate text")
            v.tap("Escape")
            self.assertEqual(v.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
