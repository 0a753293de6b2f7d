"""quor.exe's camera keys under Wine in a prefix made for the test, at its full frame rate and on
a machine made busy on purpose: whatever the frame rate and whatever tick the prefix gives, a
held key moves the view."""

import os
import subprocess
import sys
import unittest

from own_prefix import OwnWinePrefix
from viewer import Viewer, ViewerTestCase, wait_for_still

# Each of the camera's keys, by its X name: walk, turn, look, rise and sink.
CAMERA_KEYS = ["w", "s", "a", "d", "q", "z", "Prior", "Next", "KP_Subtract", "KP_Add"]


class BusyMachine:
    """Busy loops on every processor and Linux viewers drawing as fast as they can on Xvfb
    displays of their own, until closed."""

    def __init__(self):
        self.loops = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                      for _ in range(os.cpu_count() or 1)]
        self.drawing = []
        try:
            for _ in range(2):
                self.drawing.append(Viewer(wine=None, bin_dir=os.environ["QUOR_LINUX_BIN_DIR"]))
        except BaseException:
            self.close()
            raise

    def close(self):
        for loop in self.loops:
            loop.kill()
            loop.wait()
        for viewer in self.drawing:
            viewer.close()


class BusyMachineTest(OwnWinePrefix, ViewerTestCase):
    BOUND_SECONDS = 400

    def check_every_key(self, v, when):
        # A second held spans many frames at any frame rate, and moves the Linux viewer a long
        # way; a frame timer that measured 0 ms on every fast pass left quor.exe where it was.
        before = wait_for_still(v, timeout=60)
        for key in CAMERA_KEYS:
            v.hold([key], 1.0)
            after = wait_for_still(v, timeout=60)
            self.assertGreater(after.difference(before), 3,
                               "%s held for a second %s" % (key, when))
            before = after

    def test_every_camera_key_moves_the_view_at_any_load(self):
        with Viewer() as v:
            self.check_every_key(v, "with the machine quiet, at the full frame rate")
            busy = BusyMachine()
            try:
                self.check_every_key(v, "with every processor busy")
            finally:
                busy.close()

if __name__ == "__main__":
    unittest.main()
