"""quor DIR: a scene folder of its own, with more base textures than the standard three named
in its Textures.txt, and its log written there."""

import os
import shutil
import tempfile
import unittest

from test_own_scene import tga
from viewer import (DATA_FILES, WINE, Viewer, ViewerTestCase, program_path, same_scene,
                    wait_for_still)

PROGRAM = "quor.exe" if WINE else "quor"
MAGENTA = (255, 0, 255)  # blue, green, red: a colour that no surface of the courtyard has


def is_magenta(rgb):
    r, g, b = rgb
    return g < 12 and r > 40 and b > 40


def folder_argument(folder):
    """The folder as the program under test is given it (C:\\... under Wine)."""
    parent, name = os.path.split(folder)
    return program_path(parent, name)


class SceneFolderTest(ViewerTestCase):
    _standard = None

    def standard_frame(self):
        """The first frame of the standard scene beside the program, once per class."""
        if SceneFolderTest._standard is None:
            with Viewer() as v:
                SceneFolderTest._standard = wait_for_still(v)
        return SceneFolderTest._standard

    def scene_folder(self, files):
        """A copy of the standard data in a folder of its own, with the given files added."""
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c") if WINE else None
        folder = tempfile.mkdtemp(prefix="quor-scene-", dir=drive_c)
        self.addCleanup(shutil.rmtree, folder, True)
        for name in DATA_FILES:
            shutil.copy(os.path.join(os.environ["QUOR_BIN_DIR"], name), folder)
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        return folder

    def log_of(self, folder):
        path = os.path.join(folder, "Log.txt")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            return f.read().decode("utf-8").split("\r\n")[:-1]

    def test_textures_txt_maps_the_ids_to_files_of_the_folder(self):
        standard = self.standard_frame()
        # Walls (id 0) get a fourth texture, the ground (id 1) the wall's, and a bad line is
        # refused with a log line while the rest loads.
        listing = b"magenta.tga\r\nwall.tga\r\nroof.tga\r\nground.tga\r\n../wall.tga\r\n"
        solid = [[MAGENTA] * 8 for _ in range(8)]
        scene = self.scene_folder({"Textures.txt": listing, "magenta.tga": tga(8, 8, solid)})
        with Viewer(with_data=False, args=[folder_argument(scene)]) as v:
            frame = wait_for_still(v)
            # The scene came from DIR: the program's own folder holds no data and no log.
            self.assertEqual(os.listdir(v.folder), [PROGRAM])
            bad_line = (program_path(scene, "Textures.txt") + ":5: '../wall.tga' is not a plain "
                        "file name in the scene folder; texture id 4 gets none")
            self.assertEqual(self.log_of(scene), [bad_line])
            self.assertIn(bad_line, v.stderr_lines())
            self.assertEqual(v.quit_with_escape(), 0)
            self.assertEqual(os.listdir(v.folder), [PROGRAM])
        self.assertLess(standard.fraction(is_magenta), 0.002)
        self.assertGreater(frame.fraction(is_magenta), 0.1)
        # The ground below the hall shows the wall's stones instead of its own flags.
        ground = (0, 150, 240, 190)
        self.assertGreater(frame.crop(*ground).difference(standard.crop(*ground)), 8)
        self.assertLess(frame.crop(*ground).fraction(is_magenta), 0.01)

    def test_a_folder_with_the_standard_files_shows_the_standard_scene(self):
        standard = self.standard_frame()
        for listing in (None, b"wall.tga\nground.tga\nroof.tga\n"):
            with self.subTest(listing=listing):
                scene = self.scene_folder({"Textures.txt": listing} if listing else {})
                with Viewer(with_data=False, args=[folder_argument(scene)]) as v:
                    frame = wait_for_still(v)
                    self.assertEqual(v.quit_with_escape(), 0)
                    self.assertEqual(os.listdir(v.folder), [PROGRAM])
                self.assertTrue(same_scene(frame, standard),
                                "differs by %.3f per channel" % frame.difference(standard))
                self.assertEqual(self.log_of(scene), [])

    def test_a_missing_texture_of_the_list_is_lost_in_the_folders_log(self):
        scene = self.scene_folder({"Textures.txt": b"wall.tga\nground.tga\nroof.tga\nnone.tga\n"})
        with Viewer(with_data=False, args=[folder_argument(scene)]) as v:
            wait_for_still(v)
            self.assertEqual(self.log_of(scene),
                             ["Texture Lost: " + program_path(scene, "none.tga")])
            self.assertEqual(v.quit_with_escape(), 0)


if __name__ == "__main__":
    unittest.main()
