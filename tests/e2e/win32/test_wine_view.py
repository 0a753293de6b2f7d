"""The scene as a person sees it in the Windows program: the first frame, walking, the menu."""

import unittest

import test_view
from test_view import FirstFrameTest, MenuTest  # noqa: F401 (run as they are)
from test_view import sky
from viewer import shift_between, wait_for, wait_for_still


def hold_until(v, key, condition, what):
    """Holds the key until a frame meets the condition (bounded), then lets it go."""
    v.key_down(key)
    try:
        return wait_for(lambda: condition(v.screenshot()), timeout=60, what=what)
    finally:
        v.key_up(key)


class WalkTest(test_view.WalkTest):
    """Under Wine, GetTickCount moves on in steps of 1 ms while the program talks to the Wine
    server, as it does every frame; at a few hundred frames a second most frames then last 5 ms
    or less, for which the camera does not move. So how far one second of a held key walks
    depends on the machine's load: these walks hold the key until the view has moved."""

    def test_forward_then_back(self):
        with Viewer() as v:
            start = wait_for_still(v)
            hold_until(v, "w", lambda f: f.difference(start) > 10, "the walk forward")
            ahead = wait_for_still(v)
            # Back until the view is nearer the start than the place ahead.
            hold_until(v, "s", lambda f: f.difference(start) < f.difference(ahead),
                       "the walk back")
            back = wait_for_still(v)
            self.assertLess(back.difference(start), back.difference(ahead))

    def test_up_arrow_walks_too(self):
        with Viewer() as v:
            start = wait_for_still(v)
            hold_until(v, "Up", lambda f: f.difference(start) > 5, "the walk forward")

    def test_looking_up_and_down(self):
        with Viewer() as v:
            level = sky(wait_for_still(v))
            hold_until(v, "q", lambda f: sky(f) > level, "the look up")
            up = sky(wait_for_still(v))
            self.assertGreater(up, level)
            hold_until(v, "z", lambda f: sky(f) < up, "the look down")
            self.assertLess(sky(wait_for_still(v)), up)

    def test_keypad_minus_rises(self):
        with Viewer() as v:
            start = wait_for_still(v)
            hold_until(v, "KP_Subtract", lambda f: shift_between(start, f, "y") > 0, "the rise")
            self.assertGreater(shift_between(start, wait_for_still(v), "y"), 0)


Viewer = test_view.Viewer

if __name__ == "__main__":
    unittest.main()
