"""The Windows program's notices, its per-user places for a folder that cannot be written, and
the message box of a start-up failure without a console."""

import os
import re
import subprocess
import time

from test_notices import NoticeTest, wait_for_notice  # noqa: F401 (run as they are)
from viewer import WINE, Viewer, ViewerTestCase, Xvfb, host_path, program_path, wait_for, \
    wait_for_still


def wine_variable(name):
    run = subprocess.run([WINE, "cmd", "/c", "echo", "%" + name + "%"], capture_output=True,
                         text=True, timeout=120)
    return run.stdout.strip()


class ReadOnlyFolderTest(ViewerTestCase):
    BOUND_SECONDS = 240

    def test_the_log_goes_to_local_app_data_and_pictures_to_the_pictures_folder(self):
        log = os.path.join(host_path(wine_variable("LOCALAPPDATA") + "\\Quor"), "Log.txt")
        if os.path.exists(log):
            os.remove(log)

        def freeze(v):
            # Even root cannot make a file in an immutable folder.
            if subprocess.run(["chattr", "+i", v.folder], capture_output=True).returncode:
                v.close()
                self.skipTest("the folder cannot be made immutable here")
            self.addCleanup(subprocess.run, ["chattr", "-i", v.folder], capture_output=True)

        with Viewer(files={"Textures.txt": b"wall.tga\r\nnone.tga\r\n"},
                    before_start=freeze) as v:
            try:
                wait_for_notice(v, 60)
                wait_for(lambda: os.path.exists(log), 30, "the log in LOCALAPPDATA\\Quor")
                with open(log, "rb") as f:
                    self.assertEqual(f.read(), b"Texture Lost: " +
                                     program_path(v.folder, "none.tga").encode() + b"\r\n")
                self.assertFalse(os.path.exists(os.path.join(v.folder, "Log.txt")))
                wait_for_still(v, 60)
                v.tap("F12")
                line = wait_for(lambda: [l for l in v.stderr_lines() if "picture" in l], 30,
                                "the picture's line")[0]
                match = re.fullmatch(r"quor: picture saved as (.*)", line)
                self.assertTrue(match, line)
                folder, name = match.group(1).rsplit("\\", 1)
                self.assertEqual(folder.lower().rsplit("\\", 1)[-1], "pictures")
                picture = host_path(match.group(1))
                self.assertTrue(os.path.isfile(picture), picture)
                os.remove(picture)
            finally:
                subprocess.run(["chattr", "-i", v.folder])


class StartFailureTest(ViewerTestCase):
    def test_without_a_console_a_failure_shows_its_box_and_closing_it_ends_the_program(self):
        xvfb = Xvfb()
        self.addCleanup(xvfb.close)
        env = dict(xvfb.env)
        # start /unix starts it as Explorer would: no console and no standard handles.
        proc = subprocess.Popen([WINE, "start", "/wait", "/unix",
                                 os.path.join(os.environ["QUOR_BIN_DIR"], "quor.exe"),
                                 "C:\\no such scene"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))

        def box():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quor$"],
                                   env=env, capture_output=True, text=True)
            if proc.poll() is not None:
                raise AssertionError("ended without a box: status %d" % proc.returncode)
            return found.stdout.split()

        window = wait_for(box, 60, "the message box")[0]
        # Its button takes Return; the box is pressed until the program has ended.
        end = time.monotonic() + 30
        while proc.poll() is None and time.monotonic() < end:
            subprocess.run(["xdotool", "key", "--window", window, "Return"], env=env,
                           capture_output=True, timeout=20)
            time.sleep(0.2)
        self.assertEqual(proc.wait(timeout=10), 2)
