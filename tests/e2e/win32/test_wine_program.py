"""The Windows program as a Windows user gets it, its icon, and its first frame beside the Linux
one."""

import os
import subprocess
import unittest

from Xlib import X

from test_desktop import icon_pictures
from viewer import Viewer, ViewerTestCase, read_png_rgb, same_scene, wait_for_still

# The DLLs that Windows itself ships and quor.exe may import.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "opengl32.dll", "glu32.dll",
               "msvcrt.dll", "winmm.dll", "advapi32.dll", "ole32.dll", "windowscodecs.dll",
               "shell32.dll"}


def objdump(path):
    return subprocess.run(["i686-w64-mingw32-objdump", "-p", path], capture_output=True,
                          text=True, check=True).stdout


class ExecutableTest(ViewerTestCase):
    def setUp(self):
        super().setUp()
        self.exe = os.path.join(os.environ["QUOR_BIN_DIR"], "quor.exe")

    def test_is_a_32_bit_program_for_the_gui_subsystem(self):
        with open(self.exe, "rb") as f:
            image = f.read(4096)
        pe = int.from_bytes(image[0x3C:0x40], "little")
        self.assertEqual(image[pe:pe + 4], b"PE\0\0")
        self.assertEqual(int.from_bytes(image[pe + 4:pe + 6], "little"), 0x14C)  # i386
        optional = pe + 24
        self.assertEqual(int.from_bytes(image[optional:optional + 2], "little"), 0x10B)  # PE32
        subsystem = int.from_bytes(image[optional + 68:optional + 70], "little")
        self.assertEqual(subsystem, 2)  # Windows GUI: no console window

    def test_imports_only_dlls_that_windows_ships(self):
        dlls = {line.split(":", 1)[1].strip().lower()
                for line in objdump(self.exe).splitlines() if "DLL Name:" in line}
        self.assertIn("opengl32.dll", dlls)
        self.assertEqual(dlls - SYSTEM_DLLS, set())


class IconTest(ViewerTestCase):
    def test_the_window_shows_the_baked_icon_in_both_sizes_windows_draws(self):
        # Wine puts the window class's icon (32 pixels) and small icon (16) on its X window.
        with Viewer(with_data=False) as v:
            prop = v.window.get_full_property(v.x.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
            self.assertIsNotNone(prop)
            pictures = icon_pictures(list(prop.value))
        self.assertEqual(sorted(pictures), [(16, 16), (32, 32)])
        for size in (16, 32):
            with self.subTest(size=size):
                path = os.path.join(os.environ["QUOR_ICON_DIR"], f"quor-{size}.png")
                self.assertEqual(pictures[(size, size)], read_png_rgb(path)[2])


class SameAsLinuxTest(ViewerTestCase):
    def test_the_first_frame_is_the_linux_builds_but_for_the_frame_rate(self):
        with Viewer(wine=None, bin_dir=os.environ["QUOR_LINUX_BIN_DIR"]) as linux:
            expected = wait_for_still(linux)
        with Viewer() as windows:
            frame = wait_for_still(windows)
        build = os.path.dirname(os.environ["QUOR_BIN_DIR"])
        frame.save_png(os.path.join(build, "first-frame-windows.png"))
        self.assertEqual((frame.width, frame.height), (expected.width, expected.height))
        self.assertTrue(same_scene(frame, expected),
                        "differs by %.3f per channel" % frame.difference(expected))


if __name__ == "__main__":
    unittest.main()
