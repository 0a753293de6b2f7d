"""The viewer's added controls as a person uses them: mouse look, Page Up and Down, full
screen, saving a picture, the key list."""

import os
import re
import unittest

from Xlib import X
from Xlib.protocol import event as xevent

from viewer import (Viewer, ViewerTestCase, host_path, is_clear, near, read_png, same_scene,
                    shift_between, wait_for, wait_for_change, wait_for_still, walk_until)

WHITE = (255, 255, 255)
WINDOWED = (312, 213)
PANEL = (0, 0, 200, 150)  # where the key list stands, with some room around it


def white_in(image, box):
    return image.crop(*box).fraction(lambda p: near(p, WHITE, 8))


def outside_panel(image):
    """The scene right of the key list's panel, above the frame-rate text."""
    return image.crop(PANEL[2] + 4, 0, image.width, image.height - 24)


def show_help(v):
    """Taps F1 and returns the first frame that shows the key list."""
    v.tap("F1")

    def shown():
        frame = v.screenshot()
        return frame if white_in(frame, PANEL) > 0.02 else None

    return wait_for(shown, what="the key list")


class MouseLookTest(ViewerTestCase):
    def test_a_drag_turns_the_view_and_a_click_does_not(self):
        with Viewer() as v:
            start = wait_for_still(v)
            # A click without movement; the key list then shows that the click was handled.
            v.click(150, 100)
            shown = show_help(v)
            self.assertEqual(outside_panel(shown).data, outside_panel(start).data)
            v.tap("F1")
            wait_for(lambda: same_scene(v.screenshot(), start), what="the key list to go")

            v.drag((100, 100), (160, 100))  # to the right: the scene moves left
            right = wait_for_change(v, start)
            self.assertLess(shift_between(start, right, "x"), -20)
            v.drag((160, 100), (100, 100))  # and back
            back = wait_for_change(v, right)
            self.assertLess(back.difference(start), 2)

    def test_dragging_up_looks_up(self):
        with Viewer() as v:
            start = wait_for_still(v)
            v.drag((150, 150), (150, 110))
            up = wait_for_change(v, start)
            self.assertGreater(up.fraction(is_clear), start.fraction(is_clear) + 0.05)
            self.assertGreater(shift_between(start, up, "y"), 10)  # the scene moves down


class PageKeysTest(ViewerTestCase):
    def test_page_up_rises_and_page_down_sinks(self):
        with Viewer() as v:
            start = wait_for_still(v)
            # The scene moves down, then up again.
            risen = walk_until(v, ["Prior"], lambda frame: shift_between(start, frame, "y") > 3)
            walk_until(v, ["Next"], lambda frame: shift_between(risen, frame, "y") < -3)


class FullScreenTest(ViewerTestCase):
    def switch(self, v, size):
        """Taps F11 and returns the first frame at rest of the new size that the scene fills
        (a frame drawn before the resize is handled has it in the old viewport's corner, and
        a frame read while it is being put on the screen can be half the old one)."""
        v.tap("F11")
        wait_for(lambda: v.client_size() == size, what="a client area of %dx%d" % size)

        def filled():
            frame = wait_for_still(v)
            fits = (frame.width, frame.height) == size and frame.fraction(is_clear) < 0.5
            return frame if fits else None

        return wait_for(filled, what="the scene to fill %dx%d" % size)

    def check_round_trip(self, v):
        wait_for_still(v)
        full = self.switch(v, v.root_size())
        self.assertEqual(v.root_position(), (0, 0))
        # The frame-rate text keeps the lower right corner.
        text = full.crop(full.width - 52, full.height - 22, full.width, full.height - 8)
        self.assertGreater(text.fraction(lambda p: near(p, WHITE, 8)), 0.03)
        self.switch(v, WINDOWED)

    def test_without_a_window_manager(self):
        with Viewer() as v:
            placed = v.root_position()
            self.check_round_trip(v)
            self.assertEqual(v.root_position(), placed)

    def test_through_the_window_manager(self):
        with Viewer(window_manager=True) as v:
            placed = v.root_position()
            v.tap("F11")
            wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" in v.net_wm_state(),
                     what="the window manager's full-screen state")
            v.tap("F11")
            wait_for(lambda: "_NET_WM_STATE_FULLSCREEN" not in v.net_wm_state(),
                     what="the state to go")
            wait_for(lambda: v.client_size() == WINDOWED, what="the window's size again")
            self.check_round_trip(v)
            wait_for(lambda: v.root_position() == placed, what="the window where it was")


    def test_a_full_screen_the_window_manager_made_is_left_with_f11(self):
        with Viewer(window_manager=True) as v:
            wait_for_still(v)
            # As the window manager's own key for full screen would: a _NET_WM_STATE request.
            state = v.x.intern_atom("_NET_WM_STATE")
            full = v.x.intern_atom("_NET_WM_STATE_FULLSCREEN")
            root = v.x.screen().root
            request = xevent.ClientMessage(window=v.window, client_type=state,
                                           data=(32, [1, full, 0, 1, 0]))
            root.send_event(request, event_mask=X.SubstructureRedirectMask |
                            X.SubstructureNotifyMask)
            v.x.sync()
            wait_for(lambda: v.client_size() == v.root_size(), what="the screen's size")
            self.switch(v, WINDOWED)


class PictureTest(ViewerTestCase):
    def saved(self, v, count):
        return wait_for(lambda: v.stderr_lines() if len(v.stderr_lines()) >= count else None,
                        what="%d lines on standard error" % count)

    def test_f12_saves_the_frame_beside_the_executable(self):
        with Viewer() as v:
            frame = wait_for_still(v)
            v.tap("F12")
            lines = self.saved(v, 1)
            self.assertEqual(len(lines), 1, lines)
            match = re.fullmatch(r"quor: picture saved as (.*)", lines[0])
            self.assertTrue(match, lines[0])
            path = host_path(match.group(1))
            self.assertEqual(os.path.dirname(path), v.folder)
            self.assertRegex(os.path.basename(path), r"^quor-\d{8}-\d{6}(-\d+)?\.png$")
            picture = read_png(path)
            self.assertEqual((picture.width, picture.height), v.client_size())
            # The same scene as on the screen; only the frame-rate text may differ.
            rows = picture.height - 24
            self.assertLess(picture.crop(0, 0, picture.width, rows).difference(
                frame.crop(0, 0, frame.width, rows)), 1)

    def test_a_second_picture_gets_a_name_of_its_own(self):
        with Viewer() as v:
            wait_for_still(v)
            v.tap("F12")
            self.saved(v, 1)
            v.tap("F12")
            lines = self.saved(v, 2)
            paths = [host_path(line.rsplit(" ", 1)[1]) for line in lines]
            self.assertNotEqual(paths[0], paths[1])
            self.assertTrue(all(os.path.isfile(p) for p in paths))


class HelpTest(ViewerTestCase):
    def test_f1_shows_the_key_list_and_hides_it_again(self):
        with Viewer() as v:
            start = wait_for_still(v)
            self.assertLess(white_in(start, PANEL), 0.005)  # off at start
            shown = show_help(v)
            self.assertGreater(white_in(shown, PANEL), 0.02)
            # Over the scene, not instead of it.
            self.assertEqual(outside_panel(shown).data, outside_panel(start).data)
            v.tap("F1")
            wait_for(lambda: same_scene(v.screenshot(), start), what="the key list to go")


if __name__ == "__main__":
    unittest.main()
