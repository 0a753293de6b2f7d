"""quor-bake.exe under 64-bit Wine: the standard courtyard, a model written here (read by a
second process of the baker), a refused model, a bake into an existing scene folder (the
Windows folder swap) and one beside a hidden folder that a killed bake left."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

from test_imported_model import write_box
from viewer import DATA_FILES
from wine_bake import BAKE_EXE, WINE64, bake_exe, windows_path

BAKED_FILES_LIST = ".quor-bake-files"




class WindowsBakerTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quor-bake-exe-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_the_courtyard_is_baked_into_the_ten_data_files(self):
        out = os.path.join(self.work, "courtyard")
        run = bake_exe("--out", out)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(sorted(os.listdir(out)), sorted(DATA_FILES + [BAKED_FILES_LIST]))
        with open(os.path.join(out, BAKED_FILES_LIST)) as f:
            self.assertEqual(sorted(f.read().split()), sorted(DATA_FILES))
        for name in DATA_FILES:
            self.assertGreater(os.path.getsize(os.path.join(out, name)), 0, name)

    def test_a_model_is_imported_into_a_scene_folder(self):
        scene = os.path.join(self.work, "scene")
        run = bake_exe("--import", write_box(self.work), "--out", scene)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("22 triangles", run.stdout + run.stderr)  # its 12 and the ground's 10
        names = os.listdir(scene)
        for name in ("Vertices.sng", "Textures.txt", "lightmap.tga"):
            self.assertIn(name, names)
        with open(os.path.join(scene, "Textures.txt")) as f:
            textures = f.read().split()
        self.assertTrue(textures and all(t in names for t in textures if t.endswith(".tga")),
                        textures)

    def test_the_reading_child_sends_its_result_in_frames(self):
        """What the baker starts as its caged reader: the frames on its standard output say
        that the file's reader returned ('o'), then give the result ('r')."""
        run = subprocess.run([WINE64, BAKE_EXE, "--read-model-child",
                              windows_path(write_box(self.work)), "file", ""],
                             capture_output=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        frames, at = [], 0
        while at + 9 <= len(run.stdout):
            kind, size = run.stdout[at:at + 1], struct.unpack("<Q", run.stdout[at + 1:at + 9])[0]
            frames.append(kind)
            at += 9 + size
        self.assertEqual(at, len(run.stdout))
        self.assertEqual(frames[0], b"o")
        self.assertEqual(frames[-1], b"r")

    def test_a_model_in_a_folder_of_any_name_is_imported(self):
        folder = os.path.join(self.work, "Модели 3D 模型")
        os.mkdir(folder)
        scene = os.path.join(folder, "сцена")
        run = bake_exe("--import", write_box(folder), "--out", scene)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("Textures.txt", os.listdir(scene))

    def test_a_broken_model_is_refused_with_its_name_and_leaves_nothing(self):
        broken = os.path.join(self.work, "broken.obj")
        with open(broken, "wb") as f:
            f.write(b"\x00\xff not a model \x01" * 8)
        run = bake_exe("--import", broken, "--out", os.path.join(self.work, "scene"))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn("broken.obj", run.stderr)
        self.assertEqual(sorted(os.listdir(self.work)), ["broken.obj"])

    def test_a_second_bake_replaces_the_scene_and_keeps_the_users_files(self):
        model = write_box(self.work)
        scene = os.path.join(self.work, "scene")
        self.assertEqual(bake_exe("--out", scene).returncode, 0)
        with open(os.path.join(scene, "notes.md"), "w") as f:
            f.write("mine\n")
        run = bake_exe("--import", model, "--out", scene)
        self.assertEqual(run.returncode, 0, run.stderr)
        names = os.listdir(scene)
        self.assertIn("Textures.txt", names)  # the model's scene, not the courtyard's
        self.assertNotIn("wall.tga", names)
        with open(os.path.join(scene, "notes.md")) as f:
            self.assertEqual(f.read(), "mine\n")
        # No hidden folder of the swap is left beside the scene.
        self.assertEqual(sorted(os.listdir(self.work)),
                         ["box.mtl", "box.obj", "checker.png", "scene"])

    def test_a_hidden_folder_that_a_killed_bake_left_is_removed(self):
        """Named as the bake of a process that is gone, holding only the baker's files; one that
        holds a file of the user's stays."""
        gone = os.path.join(self.work, ".scene.new-999999-0")
        mine = os.path.join(self.work, ".scene.new-999998-0")
        for folder, names in ((gone, ["Vertices.sng"]), (mine, ["Vertices.sng", "notes.md"])):
            os.mkdir(folder)
            with open(os.path.join(folder, BAKED_FILES_LIST), "w") as f:
                f.write("Vertices.sng\n")
            for name in names:
                with open(os.path.join(folder, name), "w") as f:
                    f.write("x")
        run = bake_exe("--out", os.path.join(self.work, "scene"))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertFalse(os.path.exists(gone))
        self.assertTrue(os.path.exists(mine))


if __name__ == "__main__":
    unittest.main()
