"""Walking through one's own model as a person: scenes baked here from model files written
here (a box room with a door and a step up, a flight of stairs to a floor above, a small cube)
open framed, W held for a second goes about 1.5 m, the wall stops the eye, the stairs carry it
up and the fly key lets it through; the standard scene has no such key. Distances and heights
are read from the frames."""

import math
import os
import shutil
import tempfile
import time
import unittest

from test_scene_folder import folder_argument
from viewer import WINE, Viewer, ViewerTestCase, is_clear, same_scene, wait_for_still
from walk_models import DOOR, bake, cube, room, stairs, start_pitch

WALK_SPEED = 1.5  # metres per second


def is_red(p):
    return p[0] > 60 and p[0] > 2 * p[1] and p[0] > 2 * p[2]


def is_green(p):
    return p[1] > 60 and p[1] > 1.5 * p[0] and p[1] > 1.5 * p[2]


def scene_rows(frame):
    """The frame above the frame-rate text."""
    return frame.crop(0, 0, frame.width, frame.height - 24)


def focal_pixels(frame):
    """Pixels per unit of tangent: the view is 60 degrees high."""
    return frame.height / 2 / math.tan(math.radians(30))


def door_distance(frame):
    """Metres from the eye to the room's front wall, from the width of its door on the row at
    the eye's height (the room's start view is level): the run of other colours between red."""
    row = [is_red(frame.pixel(x, frame.height // 2)) for x in range(frame.width)]
    first, last = row.index(True), len(row) - 1 - row[::-1].index(True)
    gaps = [x for x in range(first, last + 1) if not row[x]]
    if not gaps:
        return None
    width = DOOR[1] - DOOR[0]
    return focal_pixels(frame) * width / len(gaps)


def band_row(frame):
    """The middle row of the green band in the middle column, or None."""
    rows = [y for y in range(frame.height) if is_green(frame.pixel(frame.width // 2, y))]
    return sum(rows) / len(rows) if rows else None


def red_bounds(frame):
    """The smallest box (x0, y0, x1, y1) that holds the red pixels of the scene's rows."""
    image = scene_rows(frame)
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if is_red(image.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    return min(xs), min(ys), max(xs), max(ys)


class WalkTest(ViewerTestCase):
    BOUND_SECONDS = 240

    @classmethod
    def setUpClass(cls):
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c") if WINE else None
        cls.work = tempfile.mkdtemp(prefix="quor-walk-", dir=drive_c)
        cls.scenes = {name: bake(model, name, cls.work)
                      for name, model in (("room", room()), ("stairs", stairs()),
                                          ("cube", cube()))}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def open(self, name):
        v = Viewer(with_data=False, args=[folder_argument(self.scenes[name])])
        self.addCleanup(v.close)
        return v

    def hold(self, v, names, seconds):
        """Holds the keys for about the given time; returns how long they were held."""
        start = time.monotonic()
        v.hold(names, seconds)
        return time.monotonic() - start

    def test_a_building_stands_whole_in_the_first_frame_with_the_ground_in_front(self):
        v = self.open("room")
        frame = scene_rows(wait_for_still(v))
        x0, y0, x1, y1 = red_bounds(frame)
        self.assertGreater(x0, 0)
        self.assertLess(x1, frame.width - 1)
        self.assertGreater(y0, 0)
        self.assertGreater(y1 - y0, frame.height * 0.6)
        self.assertGreater(x1 - x0, frame.width * 0.6)
        # Below the wall, the ground.
        below = frame.crop(x0, y1 + 1, x1, frame.height)
        self.assertGreater(below.height, 0)
        self.assertLess(below.fraction(is_clear), 0.05)
        self.assertEqual(v.log_lines(), [])

    def test_a_small_model_fills_more_than_half_the_window_height(self):
        v = self.open("cube")
        frame = scene_rows(wait_for_still(v))
        x0, y0, x1, y1 = red_bounds(frame)
        self.assertGreater(y1 - y0, v.client_size()[1] / 2)
        self.assertGreater(x0, 0)
        self.assertLess(x1, frame.width - 1)

    def test_w_held_a_second_walks_about_one_and_a_half_metres(self):
        v = self.open("room")
        before = door_distance(wait_for_still(v))
        held = self.hold(v, ["w"], 1.0)
        after = door_distance(wait_for_still(v))
        walked = before - after
        self.assertAlmostEqual(walked, WALK_SPEED * held, delta=0.3,
                               msg="from %.2f m to %.2f m in %.2f s" % (before, after, held))

    def test_the_wall_stops_the_eye_and_the_fly_key_lets_it_through(self):
        v = self.open("room")
        wait_for_still(v)
        # Running for as far as the wall is and more, toward the wall beside the door.
        self.hold(v, ["Shift_L", "w"], 2.5)
        at_wall = wait_for_still(v)
        self.assertGreater(scene_rows(at_wall).fraction(is_red), 0.95)
        self.hold(v, ["w"], 0.5)
        self.assertTrue(same_scene(wait_for_still(v), at_wall))
        # Flying, the same keys go through the wall into the room.
        v.tap("f")
        self.hold(v, ["w"], 1.0)
        inside = wait_for_still(v)
        self.assertLess(scene_rows(inside).fraction(is_red), 0.2)

    def test_the_stairs_carry_the_eye_to_the_floor_above(self):
        v = self.open("stairs")
        start = wait_for_still(v)
        # Points at the eye's height lie on the horizon, whose row the start pitch fixes; the
        # band on the far wall is at the height of an eye on the upper floor.
        pitch = start_pitch(self.scenes["stairs"])
        horizon = start.height / 2 + focal_pixels(start) * math.sin(pitch)
        self.assertLess(band_row(start), horizon - 10)  # the band is well above the eye

        def at_eye(frame):
            row = band_row(frame)
            return row is not None and abs(row - horizon) < 2.5

        v.hold_until(["w"], lambda: at_eye(v.screenshot()), timeout=30,
                     what="the eye on the floor above")
        self.assertTrue(at_eye(wait_for_still(v)))
        # It stays up there, walking on: it neither sinks nor falls back.
        self.hold(v, ["w"], 0.5)
        self.assertTrue(at_eye(wait_for_still(v)))


class StandardSceneTest(ViewerTestCase):
    def test_the_fly_key_does_nothing_in_the_standard_scene(self):
        with Viewer() as v:
            start = wait_for_still(v)
            v.tap("f")
            v.wait_for_drawing()
            v.wait_for_drawing()
            self.assertTrue(same_scene(wait_for_still(v), start))
            self.assertFalse(os.path.exists(os.path.join(v.folder, "Scene.txt")))


if __name__ == "__main__":
    unittest.main()
