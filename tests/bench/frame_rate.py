"""Frames per second of the real viewers on the baked scene, counted from outside: every frame
the viewer swaps reaches the X server as a picture of the whole client area, which the server's
DAMAGE extension reports. The Linux viewer and the Windows program under Wine run one after the
other on private Xvfb displays, each for the same number of seconds, on the same first view.

    frame_rate.py LINUX_BIN_DIR WINDOWS_BIN_DIR [SECONDS]   (WINEPREFIX names Wine's prefix)
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))

from Xlib import X  # noqa: E402
from Xlib.ext import damage  # noqa: E402

from viewer import Viewer, wait_for_still  # noqa: E402


def swapped_frames(v, seconds):
    """Whole-window updates of the viewer's window in the given time, and the time taken."""
    x = v.x
    x.damage_query_version()  # the server talks DAMAGE to clients that say so first
    report = v.window.damage_create(damage.DamageReportRawRectangles)
    x.sync()
    width, height = v.client_size()
    frames = 0
    start = time.monotonic()
    end = start + seconds
    while time.monotonic() < end:
        while x.pending_events():
            event = x.next_event()
            if type(event).__name__ == "DamageNotify":  # python-xlib copies the class
                area = event.area
                if area.width == width and area.height == height:
                    frames += 1
        time.sleep(0.001)
    elapsed = time.monotonic() - start
    x.damage_destroy(report)
    return frames, elapsed


def measure(seconds, **viewer):
    with Viewer(**viewer) as v:
        wait_for_still(v)
        frames, elapsed = swapped_frames(v, seconds)
    return frames / elapsed


def main():
    linux_bin, windows_bin = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5
    wine = shutil.which("wine")
    rows = [("Linux   build/bin/quor", measure(seconds, wine=None, bin_dir=linux_bin)),
            ("Windows quor.exe under Wine", measure(seconds, wine=wine, bin_dir=windows_bin))]
    print(f"{'program':32} {'frames/s':>10}   (same scene, {seconds:g} s each)")
    for name, rate in rows:
        print(f"{name:32} {rate:10.1f}")
    linux, windows = rows[0][1], rows[1][1]
    print(f"Windows / Linux: {windows / linux:.2f}" if linux > 0 else "no Linux frames counted")


if __name__ == "__main__":
    main()
