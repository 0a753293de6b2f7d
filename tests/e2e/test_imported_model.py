"""A model of one's own: an OBJ with its MTL and PNG texture, written here, imported by the
baker into a scene folder and opened with quor DIR; its first frame shows it textured and lit."""

import math
import os
import shutil
import subprocess
import tempfile
import unittest

from test_scene_folder import PROGRAM, folder_argument
from viewer import WINE, Image, Viewer, ViewerTestCase, is_clear, luminance, wait_for_still

RED, YELLOW = (210, 40, 30), (230, 200, 40)


def checker_png(path, cells=4, cell=8):
    """A red and yellow checker board, cells x cells squares of cell pixels."""
    n = cells * cell
    data = bytearray()
    for y in range(n):
        for x in range(n):
            r, g, b = RED if (x // cell + y // cell) % 2 else YELLOW
            data += bytes((b, g, r, 0))
    Image(n, n, bytes(data)).save_png(path)


def box_obj(width=4.0, height=3.0, turn_degrees=35.0):
    """A box standing on y = 0 in metres, turned about y so that two of its sides face the
    start position; every side has the whole texture, corners counter-clockwise from outside."""
    lo, hi = (-width / 2, 0.0, -width / 2), (width / 2, height, width / 2)
    c, s = math.cos(math.radians(turn_degrees)), math.sin(math.radians(turn_degrees))

    def corner(i):
        x, y, z = [hi[k] if i >> k & 1 else lo[k] for k in range(3)]
        return c * x - s * z, y, s * x + c * z

    sides = [(0, 4, 6, 2), (1, 3, 7, 5), (0, 1, 5, 4), (2, 6, 7, 3), (0, 2, 3, 1), (4, 5, 7, 6)]
    lines = ["mtllib box.mtl", "usemtl checker", "vt 0 0", "vt 1 0", "vt 1 1", "vt 0 1"]
    lines += ["v %.6f %.6f %.6f" % corner(i) for side in sides for i in side]
    lines += ["f " + " ".join("%d/%d" % (4 * k + j + 1, j + 1) for j in range(4))
              for k in range(len(sides))]
    return "\n".join(lines) + "\n"


def is_red(p):
    return p[0] > 50 and p[0] > 2 * p[1] and p[0] > 2 * p[2]


def is_yellow(p):
    return p[0] > 50 and p[1] > 0.6 * p[0] and p[1] > 2 * p[2]


def mean_luminance(image, predicate):
    values = [luminance(p) for p in image.pixels() if predicate(p)]
    return sum(values) / len(values) if values else 0.0


def write_box(folder):
    """A textured box as a person's model: an OBJ with its MTL and PNG; returns the OBJ's
    path."""
    with open(os.path.join(folder, "box.obj"), "w") as f:
        f.write(box_obj())
    with open(os.path.join(folder, "box.mtl"), "w") as f:
        f.write("newmtl checker\nKd 1 1 1\nmap_Kd checker.png\n")
    checker_png(os.path.join(folder, "checker.png"))
    return os.path.join(folder, "box.obj")


class ImportedModelTest(ViewerTestCase):
    def import_box(self):
        """The model's files in a folder of their own, baked into a scene folder beside it (in
        Wine's drive C: for the Windows program; the baker is the build machine's)."""
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c") if WINE else None
        work = tempfile.mkdtemp(prefix="quor-model-", dir=drive_c)
        self.addCleanup(shutil.rmtree, work, True)
        model = write_box(work)
        scene = os.path.join(work, "scene")
        run = subprocess.run([os.environ["QUOR_BAKE"], "--import", model,
                              "--out", scene], capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(os.path.exists(os.path.join(scene, "Textures.txt")))
        return scene

    def test_the_first_frame_shows_the_model_textured_and_lit(self):
        scene = self.import_box()
        with Viewer(with_data=False, args=[folder_argument(scene)]) as v:
            frame = wait_for_still(v)
            self.assertFalse(os.path.exists(os.path.join(scene, "Log.txt")))
            self.assertEqual(v.quit_with_escape(), 0)
            self.assertEqual(os.listdir(v.folder), [PROGRAM])
        # In view and filling a good part of the window, but not all of it.
        model = 1 - frame.fraction(is_clear)
        self.assertGreater(model, 0.2)
        # Textured: both colours of the checker, cell after cell along the middle row.
        self.assertGreater(frame.fraction(is_red), 0.05)
        self.assertGreater(frame.fraction(is_yellow), 0.05)
        row = [frame.pixel(x, frame.height // 2) for x in range(frame.width)]
        kinds = [("r" if is_red(p) else "y") for p in row if is_red(p) or is_yellow(p)]
        changes = sum(1 for a, b in zip(kinds, kinds[1:]) if a != b)
        self.assertGreaterEqual(changes, 4)
        # Lit: the two sides that face the start position take the light differently, and
        # neither is black nor clipped to white.
        third = frame.width // 3
        left = mean_luminance(frame.crop(0, 0, third, frame.height), is_yellow)
        right = mean_luminance(frame.crop(2 * third, 0, frame.width, frame.height), is_yellow)
        self.assertGreater(abs(left - right), 20, (left, right))
        self.assertGreater(min(left, right), 40, (left, right))
        self.assertLess(frame.fraction(lambda p: min(p) > 250), 0.01)
        # Standing on its ground: the rows below the model, down to the frame-rate text, show
        # the lit ground, not the clear colour behind a plane that is culled.
        ground = frame.crop(0, frame.height * 3 // 4, frame.width, frame.height - 24)
        self.assertLess(ground.fraction(is_clear), 0.02)
        self.assertGreater(mean_luminance(ground, lambda p: True), 30)


if __name__ == "__main__":
    unittest.main()
