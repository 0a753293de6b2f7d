"""The baked scene as a person sees it: the first frame, walking, turning, the menu."""

import os
import signal
import time
import unittest

from Xlib import X

from viewer import (WINE, Viewer, ViewerTestCase, is_clear, luminance, near, push, same_scene,
                    shift_between, wait_for, wait_for_lasting_rest, wait_for_still, walk_until)

WHITE = (255, 255, 255)
AMBIENT_GREY = (10, 10, 10)  # GL's default ambient light on the default material


def sky(image):
    return image.fraction(is_clear)


def text_region(image):
    """Where the frame-rate text stands: from 50 px left of the right edge, 10 px up."""
    return image.crop(image.width - 52, image.height - 22, image.width, image.height - 8)


def assert_stays_at_rest(test, v, seconds=1.0):
    """The view comes to rest and is the same after the viewer has drawn frames for the given
    time: a key still held moves it within that time, where frames too short to move the
    camera can leave two frames in a row alike."""
    rest = wait_for_lasting_rest(v)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        v.wait_for_drawing()
    test.assertTrue(same_scene(rest, v.screenshot()), "the view moved on")


class FirstFrameTest(ViewerTestCase):
    def test_the_first_frame_shows_the_lit_scene(self):
        with Viewer() as v:
            frame = wait_for_still(v)
            build = os.path.dirname(os.environ["QUOR_BIN_DIR"])
            frame.save_png(os.path.join(build, "first-frame.png"))
            self.assertLess(sky(frame), 0.5)
            # Light and shadow: the lit surfaces span a wide range of brightness.
            levels = sorted(luminance(p) for p in frame.pixels() if not is_clear(p))
            low, high = levels[len(levels) // 10], levels[len(levels) * 9 // 10]
            self.assertGreater(high - low, 40)
            self.assertGreater(len(set(frame.pixels())), 1000)

    def test_frame_rate_text_at_the_lower_right(self):
        with Viewer() as v:
            frame = wait_for_still(v)
            white = text_region(frame).fraction(lambda p: near(p, WHITE, 8))
            self.assertGreater(white, 0.03)
            # Nowhere else in the lower rows is the text drawn.
            left = frame.crop(0, frame.height - 22, 60, frame.height - 8)
            self.assertLess(left.fraction(lambda p: near(p, WHITE, 8)), white / 4)


class MenuTest(ViewerTestCase):
    def choose(self, v, item_keys):
        popup = v.open_popup(150, 100)
        # Each key shows on the menu (or closes it) before the next is given.
        for key in item_keys:
            before = v.picture_of(popup)
            v.tap(key)

            def taken():
                now = v.picture_of(popup) if v.popup() else None
                return now is None or now.data != before.data

            wait_for(taken, what="the menu to take " + key)
        wait_for(lambda: v.popup() is None, what="the popup to close")

    def test_wireframe_shows_lines_with_the_clear_colour_between(self):
        with Viewer() as v:
            filled = sky(wait_for_still(v))
            self.choose(v, ["Down", "Down", "Return"])
            lines = wait_for_still(v)
            self.assertGreater(sky(lines), filled + 0.3)
            self.assertGreater(1 - sky(lines), 0.01)  # the lines themselves
            self.choose(v, ["Down", "Down", "Return"])
            self.assertAlmostEqual(sky(wait_for_still(v)), filled, delta=0.01)

    def test_lighting_turns_the_text_dark_grey(self):
        with Viewer() as v:
            before = wait_for_still(v)
            self.choose(v, ["l"])
            frame = wait_for_still(v)
            # The textured surfaces replace the lit colour: the scene itself does not change.
            self.assertTrue(same_scene(before, frame))
            region = text_region(frame)
            self.assertLess(region.fraction(lambda p: near(p, WHITE, 8)), 0.005)
            self.assertGreater(region.fraction(lambda p: near(p, AMBIENT_GREY, 4)), 0.03)

    def test_the_loop_stands_still_while_the_menu_is_open(self):
        with Viewer() as v:
            wait_for_still(v)
            v.key_down("d")  # a turn that a running loop would show at once
            v.open_popup(20, 20)
            region = lambda: v.screenshot().crop(160, 110, 312, 189)  # no popup, no text
            first = region()
            time.sleep(0.3)
            self.assertEqual(region().data, first.data)
            v.tap("Escape")
            wait_for(lambda: v.popup() is None, what="the popup to close")
            # The menu's grab took the keyboard, so d no longer counts as held: press it again.
            v.key_up("d")
            v.key_down("d")
            wait_for(lambda: region().data != first.data, what="the loop to run again")
            v.key_up("d")

    def focus_another_window(self, v):
        other = v.x.screen().root.create_window(600, 500, 40, 30, 0, X.CopyFromParent)
        other.map()
        v.x.sync()
        wait_for(lambda: other.get_attributes().map_state == X.IsViewable,
                 what="the other window")
        other.set_input_focus(X.RevertToParent, X.CurrentTime)
        v.x.sync()

    def test_a_key_released_while_another_window_has_the_focus_does_not_stay_held(self):
        with Viewer() as v:
            wait_for_still(v)
            v.key_down("d")
            self.focus_another_window(v)
            v.key_up("d")  # reaches the other window
            v.focus()
            wait_for_lasting_rest(v)  # a held d would turn the view for ever

    def focus_away_and_back_while_stopped(self, v, let_go):
        """d held in the viewer's window until the view turns; then, while the program stands
        still (as on a busy machine), the focus goes to another window, d is let go there when
        let_go says so, and the focus comes back: the program reads the focus change only once
        it has been undone (Wine then reports neither half of it)."""
        start = wait_for_still(v)
        v.key_down("d")
        wait_for(lambda: v.screenshot().difference(start) > 3, what="the view to turn")
        os.kill(v.proc.pid, signal.SIGSTOP)
        try:
            self.focus_another_window(v)
            if let_go:
                v.key_up("d")  # reaches the other window
            v.focus()
        finally:
            os.kill(v.proc.pid, signal.SIGCONT)

    def test_a_key_let_go_in_another_window_while_the_viewer_stood_still_does_not_stay_held(self):
        with Viewer() as v:
            self.focus_away_and_back_while_stopped(v, let_go=True)
            assert_stays_at_rest(self, v)  # a held d would turn the view for ever

    @unittest.skipUnless(WINE, "the Linux viewer sees the focus leave, and every key with it")
    def test_a_key_still_held_when_the_focus_comes_back_unseen_keeps_acting(self):
        with Viewer() as v:
            try:
                self.focus_away_and_back_while_stopped(v, let_go=False)
                # Past any glide of a turn that ended: the view still turns.
                end = time.monotonic() + 1.0
                while time.monotonic() < end:
                    v.wait_for_drawing()
                now = v.screenshot()
                wait_for(lambda: v.screenshot().difference(now) > 3, what="the view to turn on")
            finally:
                v.key_up("d")
            assert_stays_at_rest(self, v)

    def test_a_key_held_while_another_window_takes_the_focus_stops_acting(self):
        with Viewer() as v:
            start = wait_for_still(v)
            v.key_down("Right")
            try:
                wait_for(lambda: v.screenshot().difference(start) > 3, what="the view to turn")
                self.focus_another_window(v)
                assert_stays_at_rest(self, v)  # still held, but no longer the viewer's
            finally:
                v.key_up("Right")

    def test_a_key_released_while_the_menu_is_open_does_not_stay_held(self):
        with Viewer() as v:
            wait_for_still(v)
            v.key_down("d")
            v.open_popup(20, 20)
            v.key_up("d")  # reaches the menu, not the viewer
            v.tap("Escape")
            wait_for(lambda: v.popup() is None, what="the popup to close")
            wait_for_lasting_rest(v)  # a held d would turn the view for ever


class WalkTest(ViewerTestCase):
    """How far a held key takes the camera depends on the frame times the load gives it (a
    frame under 5 ms does not move it at all), so the walks go by what the view shows."""

    def test_forward_then_back(self):
        with Viewer() as v:
            start = wait_for_still(v)
            ahead = walk_until(v, ["w"], lambda frame: frame.difference(start) > 5)
            # Back: nearer the start than the place ahead, which walking on forward never is.
            walk_until(v, ["s"], lambda frame: frame.difference(start) < frame.difference(ahead))

    def test_up_arrow_walks_too(self):
        with Viewer() as v:
            start = wait_for_still(v)
            walk_until(v, ["Up"], lambda frame: frame.difference(start) > 5)

    def turn(self, v, key):
        """The sideways shift of the first rows that show the turn: the least turned ones that
        can be seen, so that the picture still overlaps the one before."""
        wait_for_still(v)
        start, turned = push(v, [key])
        wait_for_still(v)
        return shift_between(start, turned, "x", start.width // 2)

    def test_turning_moves_the_view_sideways(self):
        with Viewer() as v:
            shifts = {key: self.turn(v, key) for key in ["d", "a", "Right", "Left"]}
            # Turning right moves the scene to the left on the screen.
            self.assertLess(shifts["d"], 0, shifts)
            self.assertGreater(shifts["a"], 0, shifts)
            self.assertLess(shifts["Right"], 0, shifts)
            self.assertGreater(shifts["Left"], 0, shifts)

    def test_looking_up_and_down(self):
        with Viewer() as v:
            level = sky(wait_for_still(v))
            up = sky(walk_until(v, ["q"], lambda frame: sky(frame) > level))
            walk_until(v, ["z"], lambda frame: sky(frame) < up)

    def test_keypad_minus_rises(self):
        with Viewer() as v:
            start = wait_for_still(v)
            walk_until(v, ["KP_Subtract"], lambda frame: shift_between(start, frame, "y") > 0)

    def test_escape_ends_the_walk(self):
        with Viewer() as v:
            wait_for_still(v)
            self.assertEqual(v.quit_with_escape(), 0)


if __name__ == "__main__":
    unittest.main()
