"""A scene of about a million vertices, the largest the baker makes for the viewer: it opens,
shows the place, walks and quits on Escape."""

import os
import shutil
import subprocess
import tempfile
import unittest

from viewer import Viewer, ViewerTestCase, is_clear, wait_for_still, walk_until

SCALE = 21
VERTEX_RECORD = 12  # three float32


class LargeSceneTest(ViewerTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quor-e2e-large-")
        # One sky ray per lumel: the same geometry and lightmap size, baked sooner.
        result = subprocess.run(
            [os.environ["QUOR_BAKE"], "--scale", str(SCALE), "--sky-rays", "1",
             "--out", cls.folder], capture_output=True, text=True, timeout=240)
        if result.returncode != 0:
            raise AssertionError("quor-bake failed: " + result.stderr)
        cls.bake_output = result.stdout

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_the_baker_coarsens_the_lumels_to_an_atlas_the_viewer_loads(self):
        self.assertRegex(self.bake_output, r"lumel size [0-9.]+ world units, coarser than 3, "
                                           r"so that the lightmap fits 8192 x 8192")
        with open(os.path.join(self.folder, "lightmap.tga"), "rb") as f:
            header = f.read(18)
        size = (int.from_bytes(header[12:14], "little"), int.from_bytes(header[14:16], "little"))
        self.assertEqual(size, (8192, 8192))
        vertices = os.path.getsize(os.path.join(self.folder, "Vertices.sng")) // VERTEX_RECORD
        self.assertGreater(vertices, 900_000)

    def test_opens_walks_and_quits_on_escape(self):
        with Viewer(data_dir=self.folder) as v:
            start = wait_for_still(v, timeout=90)
            self.assertLess(start.fraction(is_clear), 0.5)
            walk_until(v, ["w"], lambda frame: frame.difference(start) > 5, timeout=60)
            # Held until the viewer ends: a frame of this scene can outlast a quick tap.
            v.key_down("Escape")
            try:
                self.assertEqual(v.exit_status(timeout=60), 0)
            finally:
                v.key_up("Escape")


if __name__ == "__main__":
    unittest.main()
