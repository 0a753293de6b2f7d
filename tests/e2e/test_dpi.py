"""The window and its text at the display's DPI: 4680 x 3195 twips, the frame-rate text and the
key list as large on the screen at 144 dpi as at 96."""

import subprocess
import unittest

from viewer import Viewer, ViewerTestCase, near, wait_for, wait_for_still

WHITE = (255, 255, 255)
CLIENT_SIZES = {96: (312, 213), 144: (468, 320)}


def box_of(image, predicate, box):
    """The smallest (left, top, right, bottom) around the pixels of the box (in image
    coordinates, right and bottom past the last) that the predicate takes; None for none."""
    x0, y0, x1, y1 = box
    found = None
    for y in range(y0, y1):
        for x in range(x0, x1):
            if predicate(image.pixel(x, y)):
                l, t, r, b = found or (x, y, x + 1, y + 1)
                found = (min(l, x), min(t, y), max(r, x + 1), max(b, y + 1))
    return found


def frame_rate_text(v, dpi):
    """Where the frame-rate text's glyphs are: the white in the right half of its row along the
    lower edge (22 pixels at 96 dpi; anything above it, a notice say, is left out)."""
    width, height = v.client_size()
    row = 22 * dpi // 96
    return wait_for(lambda: box_of(v.screenshot(), lambda p: near(p, WHITE, 8),
                                   (width // 2, height - row, width, height)),
                    what="the frame-rate text")


def key_list_panel(v, dpi):
    """The key list's dimmed panel, (left, top, right, bottom): where F1 changed the still
    scene above the frame-rate row, and the box of the white glyphs in it."""
    before = wait_for_still(v)
    above = v.client_size()[1] - 22 * dpi // 96
    v.tap("F1")

    def changed():
        now = v.screenshot()
        changes = [(x, y) for y in range(above) for x in range(now.width)
                   if now.pixel(x, y) != before.pixel(x, y)]
        if len(changes) < 1000:
            return None
        xs, ys = [x for x, _ in changes], [y for _, y in changes]
        return now, (min(xs), min(ys), max(xs) + 1, max(ys) + 1)

    shown, panel = wait_for(changed, what="the key list")
    glyphs = box_of(shown, lambda p: near(p, WHITE, 8), panel)
    return panel, glyphs


class DpiTestCase(ViewerTestCase):
    """The program at a DPI; the Linux viewer gets it from the X server's screen size."""

    def viewer_at(self, dpi, **kw):
        return Viewer(dpi=dpi, **kw)


class WindowAndTextTest(DpiTestCase):
    def test_the_client_area_is_4680_by_3195_twips(self):
        for dpi, size in CLIENT_SIZES.items():
            with self.subTest(dpi=dpi), self.viewer_at(dpi, with_data=False) as v:
                self.assertEqual(v.client_size(), size)

    def test_at_144_dpi_the_frame_rate_text_is_half_as_large_again_and_as_far_in(self):
        found = {}
        for dpi in (96, 144):
            with self.viewer_at(dpi, with_data=False) as v:
                width, height = v.client_size()
                left, top, right, bottom = frame_rate_text(v, dpi)
                found[dpi] = bottom - top
                # The "f" starts at the raster position: 50 pixels left of the edge at 96 dpi.
                self.assertGreaterEqual(left, width - 50 * dpi // 96, dpi)
                self.assertLessEqual(left, width - 50 * dpi // 96 + 2, dpi)
                # The baseline, 10 pixels up at 96 dpi, lies between the f's top and the p's
                # descender.
                baseline = height - 1 - 10 * dpi // 96
                self.assertLess(top, baseline, dpi)
                self.assertGreater(bottom, baseline + 1, dpi)
        self.assertEqual(found[96], 10)  # Helvetica 10: 8 above the baseline, 2 below
        self.assertGreaterEqual(found[144], found[96] * 3 // 2)

    def test_at_144_dpi_the_key_list_is_half_as_large_again(self):
        found = {}
        for dpi in (96, 144):
            with self.viewer_at(dpi) as v:
                panel, glyphs = key_list_panel(v, dpi)
                self.assertIsNotNone(glyphs, dpi)
                # Every glyph on the panel.
                self.assertTrue(panel[0] < glyphs[0] and glyphs[2] < panel[2], (panel, glyphs))
                self.assertTrue(panel[1] < glyphs[1] and glyphs[3] < panel[3], (panel, glyphs))
                found[dpi] = panel
        self.assertEqual(found[96], (6, 6, 196, 150))
        left, top, right, bottom = found[144]
        self.assertEqual((left, top), (9, 9))
        self.assertGreaterEqual(right - left, 190 * 3 // 2)
        self.assertGreaterEqual(bottom - top, 144 * 3 // 2)


def xdpyinfo_resolution(v):
    out = subprocess.run(["xdpyinfo"], env=v.xvfb.env, capture_output=True, text=True,
                         check=True, timeout=20).stdout
    return next(line.split()[1] for line in out.splitlines() if "resolution:" in line)


def merge_resources(text):
    """A before_start that sets the desktop's resources as a session does (xrdb -merge)."""

    def merge(v):
        subprocess.run(["xrdb", "-merge"], input=text, env=v.xvfb.env, text=True, check=True,
                       timeout=20)

    return merge


class XftDpiTest(ViewerTestCase):
    """On Linux the desktop's Xft.dpi comes before the screen's size."""

    def test_xft_dpi_144_on_a_96_dpi_screen_gives_the_144_dpi_window(self):
        with Viewer(with_data=False, before_start=merge_resources("Xft.dpi:\t144\n")) as v:
            self.assertEqual(xdpyinfo_resolution(v), "96x96")
            query = subprocess.run(["xrdb", "-query"], env=v.xvfb.env, capture_output=True,
                                   text=True, check=True, timeout=20).stdout
            self.assertIn("Xft.dpi:\t144", query)
            self.assertEqual(v.client_size(), (468, 320))
            left, top, right, bottom = frame_rate_text(v, 144)
            self.assertGreaterEqual(bottom - top, 15)

    def test_without_xft_dpi_the_screens_size_counts(self):
        with Viewer(with_data=False, dpi=144,
                    before_start=merge_resources("Xft.antialias:\t1\n")) as v:
            self.assertEqual(xdpyinfo_resolution(v), "144x144")
            self.assertEqual(v.client_size(), (468, 320))

    def test_a_nonsense_xft_dpi_is_passed_over(self):
        for value in ("lots", "0", "100000"):
            with self.subTest(value=value), Viewer(
                    with_data=False, before_start=merge_resources("Xft.dpi:\t%s\n" % value)) as v:
                self.assertEqual(v.client_size(), (312, 213))


if __name__ == "__main__":
    unittest.main()
