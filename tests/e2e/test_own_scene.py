"""A scene of one's own, written as docs/scene-format.md describes it, and one made by the
baker's --scale."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

from viewer import DATA_FILES, Viewer, ViewerTestCase, is_clear, near, wait_for_still


def tga(width, height, bgr_rows):
    """A 24-bit uncompressed TGA; rows in stored order (the first is t = 0)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0)
    return header + b"".join(bytes(px) for row in bgr_rows for px in row)


def wall_facing_the_start():
    """Two triangles across x = 0, seen from the start position (-128, 40, 0): corners
    clockwise as seen from -x, where +z is to the right."""
    top_left, top_right = (0.0, 300.0, -300.0), (0.0, 300.0, 300.0)
    bottom_left, bottom_right = (0.0, -200.0, -300.0), (0.0, -200.0, 300.0)
    corners = [top_left, top_right, bottom_right, top_left, bottom_right, bottom_left]
    uv = {top_left: (0, 1), top_right: (1, 1), bottom_right: (1, 0), bottom_left: (0, 0)}
    floats = lambda values: struct.pack("<" + "f" * len(values), *values)
    return {
        "Vertices.sng": b"".join(floats(c) for c in corners),
        "Normals.sng": floats([-1.0, 0.0, 0.0] * 6),
        "TexCoords.sng": b"".join(floats(uv[c]) for c in corners),
        "TextureId.sng": struct.pack("<6i", *[0] * 6),
        "TexCoords2.sng": b"".join(floats(uv[c]) for c in corners),
        "Texture2Id.sng": struct.pack("<6i", *[0] * 6),
    }


class OwnSceneTest(ViewerTestCase):
    def test_a_hand_made_scene_shows_its_texture_times_its_lightmap(self):
        orange = (20, 100, 220)  # blue, green, red
        files = wall_facing_the_start()
        files["wall.tga"] = tga(2, 2, [[orange, orange], [orange, orange]])
        grey = (128, 128, 128)
        files["lightmap.tga"] = tga(2, 2, [[grey, grey], [grey, grey]])
        for name in ("ground.tga", "roof.tga"):
            files[name] = tga(1, 1, [[(0, 0, 0)]])
        with Viewer(with_data=False, files=files) as v:
            frame = wait_for_still(v)
            # The wall fills the view: the base texture (220, 100, 20) halved by the grey
            # lightmap; the driver's texture compression moves colours by a few steps.
            halved = (110, 50, 10)
            self.assertTrue(near(frame.pixel(156, 100), halved, 8), frame.pixel(156, 100))
            self.assertGreater(frame.fraction(lambda p: near(p, halved, 8)), 0.8)
            self.assertEqual(v.log_lines(), [])
            self.assertEqual(v.quit_with_escape(), 0)

    def test_the_same_wall_wound_the_other_way_is_not_drawn(self):
        files = wall_facing_the_start()
        vertices = files["Vertices.sng"]
        corner = lambda k: vertices[12 * k:12 * k + 12]
        files["Vertices.sng"] = b"".join(corner(t + 0) + corner(t + 2) + corner(t + 1)
                                         for t in (0, 3))
        with Viewer(with_data=False, files=files) as v:
            # Above the notice of the lost textures, where the wall would be.
            frame = wait_for_still(v)
            self.assertGreater(frame.crop(0, 0, frame.width, frame.height // 2).fraction(is_clear),
                               0.95)

    def test_a_larger_baked_variant_runs_from_its_own_folder(self):
        folder = tempfile.mkdtemp(prefix="quor-variant-")
        self.addCleanup(shutil.rmtree, folder, True)
        bake = os.environ["QUOR_BAKE"]
        subprocess.run([bake, "--scale", "2", "--sky-rays", "1", "--out", folder], check=True,
                       stdout=subprocess.DEVNULL)
        # The baker also keeps its list of the files it wrote.
        self.assertEqual(sorted(os.listdir(folder)), sorted(DATA_FILES + [".quor-bake-files"]))
        big = os.path.getsize(os.path.join(folder, "Vertices.sng"))
        normal = os.path.getsize(os.path.join(os.environ["QUOR_BIN_DIR"], "Vertices.sng"))
        self.assertGreater(big, 3 * normal)
        shutil.copy(os.path.join(os.environ["QUOR_BIN_DIR"], "quor"), folder)
        with Viewer(command=[os.path.join(folder, "quor")]) as v:
            frame = wait_for_still(v)
            self.assertLess(frame.fraction(is_clear), 0.5)
            self.assertEqual(v.quit_with_escape(), 0)
        self.assertFalse(os.path.exists(os.path.join(folder, "Log.txt")))


if __name__ == "__main__":
    unittest.main()
