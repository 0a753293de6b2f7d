"""Scene.txt's lightmap_scale: a room lit through a window, baked with its lightmap stored
halved and drawn doubled, reads clearly brighter than the same room baked as the standard
scene is; the standard scene with a bad Scene.txt draws as without it."""

import os
import shutil
import subprocess
import tempfile
import unittest

from test_scene_folder import folder_argument
from viewer import WINE, Viewer, ViewerTestCase, luminance, same_scene, wait_for_still

# The room inside, in metres: x from the front wall to the back one (the start view looks
# along +x), y up, z across; walls 0.2 thick.
DEPTH, WIDTH, HEIGHT, WALL = 5.0, 6.0, 3.0, 0.2
FRONT_OPENING = (-1.0, 1.0, 2.4)  # z from, z to, top: the view's way in
WINDOW = (1.5, 3.5, 1.2, 2.6)  # x from, x to, y from, y to, in the +z wall
SUN = "90,45"  # from +z: in through the window, along the front wall, never through its opening


def room_boxes():
    """The room as boxes (lo, hi): floor, ceiling, back and side walls, the front wall around
    its opening and the +z wall around its window."""
    t, d, h, w = WALL, DEPTH, HEIGHT, WIDTH / 2
    floor, top = t, t + h
    z0, z1, door_top = FRONT_OPENING
    x0, x1, y0, y1 = WINDOW
    return [
        ((-t, 0, -w - t), (d + t, floor, w + t)),  # floor
        ((-t, top, -w - t), (d + t, top + t, w + t)),  # ceiling
        ((d, floor, -w - t), (d + t, top, w + t)),  # back wall
        ((-t, floor, -w - t), (d, top, -w)),  # -z wall
        ((-t, floor, -w), (0, top, z0)),  # front wall, left of the opening
        ((-t, floor, z1), (0, top, w)),  # right of it
        ((-t, floor + door_top, z0), (0, top, z1)),  # above it
        ((-t, floor, w), (d, floor + y0, w + t)),  # +z wall, below the window
        ((-t, floor + y1, w), (d, top, w + t)),  # above it
        ((-t, floor + y0, w), (x0, floor + y1, w + t)),  # before it
        ((x1, floor + y0, w), (d, floor + y1, w + t)),  # after it
    ]


def boxes_obj(boxes):
    """Closed boxes of one light grey material, corners counter-clockwise from outside."""
    lines, count = ["mtllib room.mtl", "usemtl plaster"], 0
    sides = [(0, 4, 6, 2), (1, 3, 7, 5), (0, 1, 5, 4), (2, 6, 7, 3), (0, 2, 3, 1), (4, 5, 7, 6)]
    for lo, hi in boxes:
        for side in sides:
            for i in side:
                lines.append("v %.3f %.3f %.3f" % tuple(hi[k] if i >> k & 1 else lo[k]
                                                        for k in range(3)))
            lines.append("f %d %d %d %d" % (count + 1, count + 2, count + 3, count + 4))
            count += 4
    return "\n".join(lines) + "\n"


def mean_luminance(image):
    values = [luminance(p) for p in image.pixels()]
    return sum(values) / len(values)


def middle(frame):
    """The middle of the frame: the back wall seen through the front opening."""
    w, h = frame.width, frame.height
    return frame.crop(w * 2 // 5, h * 2 // 5, w * 3 // 5, h * 3 // 5)


class LightmapScaleTest(ViewerTestCase):
    def work_folder(self):
        """A folder of the test's own (in Wine's drive C: for the Windows program)."""
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c") if WINE else None
        folder = tempfile.mkdtemp(prefix="quor-scale-", dir=drive_c)
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def first_frame(self, folder):
        with Viewer(with_data=False, args=[folder_argument(folder)]) as v:
            frame = wait_for_still(v)
            self.assertEqual(v.quit_with_escape(), 0)
        self.assertFalse(os.path.exists(os.path.join(folder, "Log.txt")))
        return frame

    def test_a_room_lit_through_a_window_reads_clearly_brighter_drawn_scaled(self):
        work = self.work_folder()
        model = os.path.join(work, "room.obj")
        with open(model, "w") as f:
            f.write(boxes_obj(room_boxes()))
        with open(os.path.join(work, "room.mtl"), "w") as f:
            f.write("newmtl plaster\nKd 0.8 0.8 0.8\n")
        frames = {}
        for scale in ("1", "2"):
            scene = os.path.join(work, "scene-" + scale)
            run = subprocess.run([os.environ["QUOR_BAKE"], "--import", model, "--out", scene,
                                  "--sun", SUN, "--lightmap-scale", scale],
                                 capture_output=True, text=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(os.path.join(scene, "Scene.txt")) as f:
                settings = f.read()
            self.assertEqual("lightmap_scale 2\n" in settings, scale == "2", settings)
            frames[scale] = self.first_frame(scene)
        today, scaled = frames["1"], frames["2"]
        inside, outside = mean_luminance(middle(today)), mean_luminance(today)
        self.assertLess(inside, 0.7 * outside, "the middle shows the room's inside")
        self.assertGreater(mean_luminance(middle(scaled)), 1.4 * inside)
        # Nothing that is lit from outside is drawn clipped to white.
        for frame in (today, scaled):
            self.assertLess(frame.fraction(lambda p: min(p) > 250), 0.01)

    def test_the_standard_scene_with_a_bad_scene_txt_draws_as_without_it(self):
        with Viewer() as v:
            standard = wait_for_still(v)
        lines = b"lightmap_scale 3\r\nsky blue\r\n"
        with Viewer(files={"Scene.txt": lines}) as v:
            frame = wait_for_still(v)
            log = v.log_lines()
            shown = v.folder
        self.assertTrue(same_scene(frame, standard))
        self.assertEqual(len(log), 2, log)
        self.assertTrue(log[0].endswith("Scene.txt:1: lightmap_scale needs 1, 2 or 4, not '3'; "
                                        "ignored"), log)
        self.assertTrue(log[1].endswith("Scene.txt:2: unknown key 'sky'; ignored"), log)
        self.assertIn(os.path.basename(shown), log[0])
        # The same scene told to draw its lightmap doubled is brighter all over.
        with Viewer(files={"Scene.txt": b"lightmap_scale 2\n"}) as v:
            doubled = wait_for_still(v)
        self.assertGreater(mean_luminance(doubled), 1.3 * mean_luminance(standard))


if __name__ == "__main__":
    unittest.main()
