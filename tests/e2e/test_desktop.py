"""The window among the desktop's others: its icon, and its answer to a window manager's ping."""

import os
import unittest

from Xlib import X
from Xlib.protocol import event as xevent

from viewer import ICON_SIZES, Viewer, ViewerTestCase, read_png_rgb, wait_for


def icon_pictures(words):
    """{size: top-down RGB bytes} of _NET_WM_ICON's words; every pixel opaque."""
    pictures, at = {}, 0
    while at < len(words):
        width, height = words[at], words[at + 1]
        pixels = words[at + 2:at + 2 + width * height]
        assert len(pixels) == width * height, "a picture cut short"
        assert all(p >> 24 == 0xFF for p in pixels), "a transparent pixel"
        pictures[(width, height)] = bytes(
            c for p in pixels for c in ((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF))
        at += 2 + width * height
    return pictures


class IconTest(ViewerTestCase):
    def test_the_window_carries_the_baked_icon_at_three_sizes(self):
        with Viewer(with_data=False) as v:
            prop = v.window.get_full_property(v.x.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
            self.assertIsNotNone(prop)
            self.assertEqual(prop.format, 32)
            pictures = icon_pictures(list(prop.value))
        self.assertEqual(sorted(pictures), [(s, s) for s in ICON_SIZES])
        icon_dir = os.environ["QUOR_ICON_DIR"]
        for size in ICON_SIZES:
            with self.subTest(size=size):
                width, height, rgb = read_png_rgb(os.path.join(icon_dir, f"quor-{size}.png"))
                self.assertEqual((width, height), (size, size))
                # The installed picture and the window's are the same pixels.
                self.assertEqual(rgb, pictures[(size, size)])
                # A picture of the courtyard, not a flat square: sky above, lit ground below.
                top, bottom = rgb[:3 * size], rgb[-3 * size:]
                self.assertGreater(sum(top[2::3]), sum(top[0::3]), "blue sky along the top")
                self.assertGreater(len(set(zip(rgb[0::3], rgb[1::3], rgb[2::3]))), size)
                self.assertNotEqual(bottom, top)


class PingTest(ViewerTestCase):
    def test_a_window_manager_ping_comes_back_to_the_root(self):
        with Viewer(with_data=False) as v:
            protocols = v.x.intern_atom("WM_PROTOCOLS")
            ping = v.x.intern_atom("_NET_WM_PING")
            listed = v.window.get_full_property(protocols, X.AnyPropertyType)
            self.assertIn(ping, list(listed.value))
            self.assertIn(v.x.intern_atom("WM_DELETE_WINDOW"), list(listed.value))

            root = v.x.screen().root
            root.change_attributes(event_mask=X.SubstructureNotifyMask)
            stamp = 123456
            message = xevent.ClientMessage(window=v.window, client_type=protocols,
                                           data=(32, [ping, stamp, v.window.id, 0, 0]))
            v.window.send_event(message, event_mask=0)
            v.x.sync()

            def reply():
                while v.x.pending_events():
                    e = v.x.next_event()
                    if (e.type == X.ClientMessage and e.window == root and
                            e.client_type == protocols):
                        return e
                return None

            answer = wait_for(reply, what="the ping's answer on the root window")
            self.assertEqual(list(answer.data[1][:3]), [ping, stamp, v.window.id])
            # Answering did not close the window: frames go on.
            v.wait_for_drawing()
            self.assertIsNone(v.proc.poll())


if __name__ == "__main__":
    unittest.main()
