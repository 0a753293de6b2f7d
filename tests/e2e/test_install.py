"""The installed viewer: its files where the desktop looks for them, and a working command."""

import os
import shutil
import subprocess
import tempfile
import unittest

from viewer import (DATA_FILES, ICON_SIZES, Viewer, ViewerTestCase, is_clear, read_png_rgb,
                    wait_for_still)

CMAKE = os.environ.get("QUOR_CMAKE", "cmake")
BUILD_DIR = os.environ.get("QUOR_BUILD_DIR", "")


class InstallTest(ViewerTestCase):
    def setUp(self):
        super().setUp()
        self.prefix = tempfile.mkdtemp(prefix="quor-prefix-")
        self.addCleanup(shutil.rmtree, self.prefix, True)
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", self.prefix],
                       check=True, stdout=subprocess.DEVNULL)

    def test_files_land_where_the_desktop_looks_for_them(self):
        installed = sorted(os.path.relpath(os.path.join(top, name), self.prefix)
                           for top, _, names in os.walk(self.prefix) for name in names)
        expected = sorted(["bin/quor", "share/applications/quor.desktop"] +
                          ["lib/quor/" + name for name in DATA_FILES + ["quor"]] +
                          [f"share/icons/hicolor/{s}x{s}/apps/quor.png" for s in ICON_SIZES])
        self.assertEqual(installed, expected)
        lib = os.path.join(self.prefix, "lib", "quor")
        self.assertTrue(os.access(os.path.join(lib, "quor"), os.X_OK))
        command = os.path.join(self.prefix, "bin", "quor")
        self.assertEqual(os.path.realpath(command), os.path.join(os.path.realpath(lib), "quor"))
        desktop = os.path.join(self.prefix, "share", "applications", "quor.desktop")
        with open(desktop) as f:
            entry = f.read().splitlines()
        self.assertEqual(entry[0], "[Desktop Entry]")
        for line in ("Type=Application", "Name=Quor", "Exec=quor %f", "Icon=quor"):
            self.assertIn(line, entry)
        check = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout), (0, ""))
        for size in ICON_SIZES:
            icon = os.path.join(self.prefix, "share", "icons", "hicolor", f"{size}x{size}",
                                "apps", "quor.png")
            self.assertEqual(read_png_rgb(icon)[:2], (size, size))

    def test_the_quor_command_names_the_installed_folder(self):
        run = subprocess.run([os.path.join(self.prefix, "bin", "quor"), "--help"],
                             capture_output=True, text=True, timeout=20)
        self.assertEqual(run.returncode, 0)
        lib = os.path.realpath(os.path.join(self.prefix, "lib", "quor"))
        self.assertIn(f"from the program's folder, {lib}.", run.stdout)

    def test_the_quor_command_starts_the_viewer_with_its_data(self):
        command = os.path.join(self.prefix, "bin", "quor")
        with Viewer(command=[command]) as v:
            # The scene is drawn: most of the frame is neither the clear colour nor black.
            frame = wait_for_still(v)
            self.assertLess(frame.fraction(is_clear), 0.5)
            self.assertLess(frame.fraction(lambda p: p == (0, 0, 0)), 0.5)
            self.assertEqual(v.quit_with_escape(), 0)
        # Every texture was found: the installed folder holds no log of lost ones.
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "lib", "quor", "Log.txt")))


if __name__ == "__main__":
    unittest.main()
