"""The Windows program's window, popup, ending, start-up without data, mouse look and key list."""

import os
import unittest

from Xlib import X

import test_scene_data
import test_shell
from test_controls import HelpTest, MouseLookTest  # noqa: F401 (run as they are)
from viewer import CLEAR_RGB, Viewer, near, wait_for


class MissingDataTest(test_scene_data.MissingDataTest):
    def test_a_fifo_named_log_txt_holds_nothing_up(self):
        """The user's log folder is the prefix's %LOCALAPPDATA%, which every test shares: only
        that the FIFO holds nothing up is checked here."""
        def make_fifo(v):
            os.mkfifo(os.path.join(v.folder, "Log.txt"))

        with Viewer(with_data=False, before_start=make_fifo) as v:
            wait_for(lambda: near(v.screenshot().pixel(10, 10), CLEAR_RGB),
                     what="a frame in the clear colour")
            wait_for(lambda: any(line.startswith("Texture Lost: ") for line in v.stderr_lines()),
                     what="the lines on stderr")
            self.assertEqual(v.quit_with_escape(), 0)

    @unittest.skip("Wine 8 shows a symbolic link to a file as a plain file, not as the reparse "
                   "point Windows shows, so the program cannot tell it from one under Wine")
    def test_a_log_txt_linked_elsewhere_is_not_written_and_the_log_goes_to_the_user(self):
        pass


class WindowTest(test_shell.WindowTest):
    def test_a_huge_resize_is_set_back_to_what_gl_draws(self):
        """Wine advertises no maximum size on its X window and leaves that window at the size
        it was given; the program's client area (Wine's X window inside it, where the frames
        are drawn) is held to the largest size the program takes, above Windows' own limit
        of about the screen's size (which a window manager's full screen needs)."""
        with Viewer(with_data=False) as v:
            start = v.client_size()
            v.resize(32767, 32767)
            drawn_in = wait_for(lambda: v.window.query_tree().children, what="the client area")
            self.assertEqual(len(drawn_in), 1)
            client = drawn_in[0]

            def size():
                geometry = client.get_geometry()
                return geometry.width, geometry.height

            resized = wait_for(lambda: size() if size() != start else None,
                               what="the client area resized")
            self.assertTrue(all(1024 < resized[i] <= 8192 for i in (0, 1)), resized)
            self.assertIsNone(v.proc.poll())
            corner = lambda: client.get_image(0, 0, 8, 8, X.ZPixmap, 0xFFFFFFFF).data[:3]
            v.wait_for_drawing()  # the loop goes on at that size
            self.assertEqual(size(), resized)
            self.assertTrue(near(tuple(corner()[::-1]), CLEAR_RGB))
            self.assertIsNone(v.proc.poll())
            self.assertEqual(v.quit_with_escape(), 0)


class PopupTest(test_shell.PopupTest):
    @unittest.skip("the Linux viewer's own X popup and its grab; on Windows the menu is the "
                   "system's")
    def test_a_popup_taken_away_by_another_client_lets_the_viewer_go_on(self):
        pass


if __name__ == "__main__":
    unittest.main()
