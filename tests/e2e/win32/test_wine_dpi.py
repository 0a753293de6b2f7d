"""The Windows program at the DPI Wine is set to (LogPixels, as Windows's display settings set
it): 4680 x 3195 twips, and its text as large on the screen at 144 dpi as at 96."""

import re
import subprocess
import unittest

import test_dpi
from viewer import WINE, Viewer

DESKTOP = r"HKCU\Control Panel\Desktop"


def reg(*args, check=True):
    return subprocess.run([WINE, "reg", *args], capture_output=True, text=True, check=check,
                          timeout=120)


def log_pixels():
    """The prefix's LogPixels, None when it has none (Wine then takes 96)."""
    query = reg("query", DESKTOP, "/v", "LogPixels", check=False)
    found = re.search(r"LogPixels\s+REG_DWORD\s+0x([0-9a-fA-F]+)", query.stdout)
    return int(found.group(1), 16) if found else None


def set_log_pixels(dpi):
    if dpi is None:
        reg("delete", DESKTOP, "/v", "LogPixels", "/f", check=False)
    else:
        reg("add", DESKTOP, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")


class WindowAndTextTest(test_dpi.WindowAndTextTest):
    """The prefix is every Wine test's: its setting is given back after each test (the tests of
    the prefix run one at a time)."""

    def setUp(self):
        super().setUp()
        was = log_pixels()
        self.addCleanup(set_log_pixels, was)

    def viewer_at(self, dpi, **kw):
        set_log_pixels(dpi)
        self.assertEqual(log_pixels(), dpi)
        return Viewer(**kw)


if __name__ == "__main__":
    unittest.main()
