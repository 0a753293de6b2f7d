"""The same scene from both bakers: quor-bake.exe under Wine and the Linux quor-bake make the
same scene folder of the courtyard and of a model. The geometry, the base textures and their
list are the same bytes (their arithmetic is IEEE float's alone); the lightmap may differ in a
few lumels, where the light's sampling calls sin, cos and pow, whose last bit differs between
glibc and the MinGW-w64 runtime: there the Linux viewer's first frames of the two folders
differ in less than 1% of their pixels."""

import glob
import os
import shutil
import tempfile
import unittest

from test_wine_bake import write_box
from viewer import Viewer, is_clear, wait_for_still
from wine_bake import bake_exe, bake_linux

# A textured model with many lumels, where the two lightmaps do differ (assimp-testmodels).
TRUCK = "/usr/share/assimp/models/glTF/CesiumMilkTruck/CesiumMilkTruck.gltf"


def first_frame(scene, model):
    """The Linux viewer's still first frame of the scene folder."""
    bin_dir = os.environ["QUOR_LINUX_BIN_DIR"]
    if model:
        viewer = Viewer(with_data=False, wine=None, bin_dir=bin_dir, args=[scene])
    else:
        viewer = Viewer(wine=None, bin_dir=bin_dir, data_dir=scene)
    with viewer as v:
        frame = wait_for_still(v)
        v.quit_with_escape()
    return frame


def in_view(frame):
    """The scene fills a good part of the frame (frames of nothing would match trivially)."""
    return frame.fraction(is_clear) < 0.8


def differing_pixels(a, b):
    pixels = list(zip(a.pixels(), b.pixels()))
    return sum(1 for p, q in pixels if p != q) / len(pixels)


class SameSceneTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quor-same-scene-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def bake_both(self, *args):
        scenes = []
        for name, bake in (("linux", bake_linux), ("windows", bake_exe)):
            scene = os.path.join(self.work, name)
            run = bake(*args, "--out", scene)
            self.assertEqual(run.returncode, 0, run.stderr)
            scenes.append(scene)
        return scenes

    def check_same(self, linux, windows, model):
        names = sorted(os.listdir(linux))
        self.assertEqual(sorted(os.listdir(windows)), names)
        lightmap_same = True
        for name in names:
            with open(os.path.join(linux, name), "rb") as f:
                a = f.read()
            with open(os.path.join(windows, name), "rb") as f:
                b = f.read()
            if name == "lightmap.tga":
                self.assertEqual(a[:18], b[:18], "the lightmap's size and kind")
                lightmap_same = a == b
            else:
                self.assertEqual(a, b, name)
        if not lightmap_same:
            frames = [first_frame(scene, model) for scene in (linux, windows)]
            self.assertTrue(all(in_view(f) for f in frames))
            share = differing_pixels(*frames)
            print(f"first frames differ in {100 * share:.3f}% of their pixels")
            self.assertLess(share, 0.01)
        return lightmap_same

    def test_the_courtyard_is_the_same_bytes(self):
        linux, windows = self.bake_both()
        self.assertTrue(self.check_same(linux, windows, model=False),
                        "the courtyard's light has no sin, cos or pow of the C library")

    def test_a_model_written_here_is_the_same_scene(self):
        model = write_box(tempfile.mkdtemp(dir=self.work))
        linux, windows = self.bake_both("--import", model)
        self.check_same(linux, windows, model=True)

    @unittest.skipUnless(glob.glob(TRUCK), "assimp-testmodels is not installed")
    def test_a_textured_model_is_the_same_scene_and_the_same_picture(self):
        linux, windows = self.bake_both("--import", TRUCK)
        self.check_same(linux, windows, model=True)


if __name__ == "__main__":
    unittest.main()
