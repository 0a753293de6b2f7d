"""quor.exe FILE under Wine, with a quor-bake.exe beside it: the progress, then the model; the
next open takes the scene from %LOCALAPPDATA%\\Quor\\Cache with no bake, until a texture of the
model changes; Escape during the bake and a refused model leave nothing behind; a cache that
cannot be written still shows the model; a model dropped on the window (Wine turns the X drop
into WM_DROPFILES) opens in a new viewer. Each runs with the Windows baker once the build has
one, and with a stand-in (tests/support/bake_stand_in.cpp) that copies a scene the build
machine's baker made."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from Xlib import X, display

from own_prefix import OwnWinePrefix
from test_imported_model import write_box
from test_open_model import (bar_fill, drop_file, grid_obj, message_box, process_gone,
                             shows_model)
from test_wine_notices import wine_variable
from viewer import CAPTION, Viewer, ViewerTestCase, host_path, program_path, wait_for, \
    wait_for_still

BAKER = os.path.join(os.environ.get("QUOR_BIN_DIR", ""), "quor-bake.exe")


def baker_processes(folder):
    """The processes that run the quor-bake.exe of the viewer's folder."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    words = f.read().decode("utf-8", "replace")
            except OSError:
                continue
            if "quor-bake.exe" in words and os.path.basename(folder) in words:
                found.append(int(entry))
    return found


class OpenModel:
    """The tests, for a baker that the subclass names."""
    BOUND_SECONDS = 300

    def baker(self):
        raise NotImplementedError

    def baker_environment(self):
        return {}

    def calls_made(self):
        """The bakes started, where the baker counts them; None where it does not."""
        return None

    def setUp(self):
        super().setUp()
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        self.models = tempfile.mkdtemp(prefix="quor-models-", dir=drive_c)
        self.addCleanup(shutil.rmtree, self.models, True)
        self.model = write_box(self.models)
        self.cache = host_path(wine_variable("LOCALAPPDATA") + "\\Quor\\Cache")
        self.temp = host_path(wine_variable("TEMP"))
        self.clear_cache()
        self.addCleanup(self.clear_cache)

    def clear_cache(self):
        if os.path.isdir(self.cache):
            shutil.rmtree(self.cache)
        elif os.path.exists(self.cache):
            os.remove(self.cache)

    def add_baker(self, viewer):
        # Its time too: a baker of another time is another baker.
        shutil.copy2(self.baker(), os.path.join(viewer.folder, "quor-bake.exe"))

    def open_model(self, model=None, **options):
        return Viewer(with_data=False, args=[program_path(*os.path.split(model or self.model))],
                      before_start=self.add_baker, env=self.baker_environment(), **options)

    def entries(self):
        if not os.path.isdir(self.cache):
            return []
        return sorted(n for n in os.listdir(self.cache) if not n.endswith(".lock"))

    def temporary_bakes(self):
        return [n for n in os.listdir(self.temp) if n.startswith("quor-bake-")]

    def test_the_model_opens_again_without_a_bake_until_its_texture_changes(self):
        with self.open_model() as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 120, "the model")
            self.assertEqual(v.quit_with_escape(60), 0)
        [key] = self.entries()
        vertices = os.path.join(self.cache, key, "Vertices.sng")
        before = os.stat(vertices)
        with self.open_model() as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 120, "the model")
            self.assertEqual(v.quit_with_escape(60), 0)
        after = os.stat(vertices)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
        self.assertIn(self.calls_made(), (None, 1))
        texture = os.path.join(self.models, "checker.png")
        os.utime(texture, ns=(before.st_mtime_ns + 10**9, before.st_mtime_ns + 10**9))
        with self.open_model() as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 120, "the model")
            self.assertEqual(v.quit_with_escape(60), 0)
        self.assertEqual(len(self.entries()), 2)
        self.assertIn(self.calls_made(), (None, 2))

    def test_escape_during_the_bake_ends_the_baker_and_leaves_no_scene(self):
        grid = os.path.join(self.models, "grid.obj")
        with open(grid, "w") as f:
            f.write(grid_obj())
        with self.open_model(grid) as v:
            wait_for(lambda: baker_processes(v.folder), 60, "the baker")
            wait_for(lambda: bar_fill(v.screenshot()) is not None, 60, "the progress")
            folder = v.folder
            self.assertEqual(v.quit_with_escape(60), 0)
        wait_for(lambda: not baker_processes(folder), 60, "the baker to end")
        self.assertEqual([e for e in self.entries() if not e.startswith(".")], [])

    def test_a_model_the_baker_refuses_gives_a_message_box_and_status_1(self):
        broken = os.path.join(self.models, "broken.obj")
        with open(broken, "wb") as f:
            f.write(b"\x00\xffnot a model at all\n")
        with self.open_model(broken) as v:
            window = wait_for(lambda: message_box(v), 120, "the message box")
            named = program_path(*os.path.split(broken))
            wait_for(lambda: any(l.startswith("quor: cannot open %s: " % named)
                                 for l in v.stderr_lines()), 30, "the message on stderr")
            for _ in range(30):  # Return until the box takes it, as a user presses again
                window.set_input_focus(X.RevertToParent, X.CurrentTime)
                v.key_down("Return")
                v.key_up("Return")
                try:
                    v.exit_status(2)
                    break
                except subprocess.TimeoutExpired:
                    pass
            self.assertEqual(v.exit_status(), 1)
        self.assertEqual(self.entries(), [])

    def test_a_cache_that_cannot_be_written_still_shows_the_model(self):
        os.makedirs(os.path.dirname(self.cache), exist_ok=True)
        with open(self.cache, "w"):  # a file where the cache's folder would be
            pass
        before = set(self.temporary_bakes())
        with self.open_model() as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 120, "the model")
            self.assertEqual(v.quit_with_escape(60), 0)
        self.assertEqual(set(self.temporary_bakes()), before)

    def test_a_dropped_model_opens_in_a_new_viewer(self):
        v = Viewer(before_start=self.add_baker, env=self.baker_environment())
        self.addCleanup(v.close)
        wait_for_still(v, 60)
        source = display.Display(v.xvfb.name)
        self.addCleanup(source.close)
        drop_file(source, v.window.id, self.model)
        self.assertEqual(v.exit_status(60), 0)

        def new_viewer():
            for win in v.x.screen().root.query_tree().children:
                try:
                    pid = win.get_full_property(v.x.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
                    if (win.get_wm_name() == CAPTION and pid
                            and win.get_attributes().map_state == X.IsViewable):
                        return win, pid.value[0]
                except Exception:
                    pass
            return None

        window, pid = wait_for(new_viewer, 120, "the new viewer")
        self.addCleanup(lambda: process_gone(pid) or os.kill(pid, signal.SIGKILL))
        v.window, v._damage = window, None
        wait_for(lambda: shows_model(wait_for_still(v)), 120, "the dropped model")


@unittest.skipUnless(os.path.exists(BAKER), "no quor-bake.exe beside quor.exe in this build")
class WineBakerTest(OwnWinePrefix, OpenModel, ViewerTestCase):
    """In a 64-bit prefix of its own, where the 32-bit viewer and the 64-bit baker both run, as
    on 64-bit Windows; the other tests' prefix is a 32-bit one."""

    WINE_ARCH = "win64"

    def baker(self):
        return BAKER


class WineStandInTest(OpenModel, ViewerTestCase):
    @classmethod
    def setUpClass(cls):
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        cls.work = tempfile.mkdtemp(prefix="quor-stand-in-", dir=drive_c)
        model = write_box(cls.work)
        cls.scene = os.path.join(cls.work, "scene")
        subprocess.run([os.environ["QUOR_BAKE"], "--import", model,
                        "--out", cls.scene], check=True, capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, True)

    def setUp(self):
        super().setUp()
        self.calls = os.path.join(self.work, "calls")
        if os.path.exists(self.calls):
            os.remove(self.calls)

    def baker(self):
        return os.environ["QUOR_BAKE_STAND_IN"]

    def baker_environment(self):
        return {"QUOR_STAND_IN_SCENE": program_path(*os.path.split(self.scene)),
                "QUOR_STAND_IN_CALLS": program_path(*os.path.split(self.calls))}

    def calls_made(self):
        if not os.path.exists(self.calls):
            return 0
        with open(self.calls) as f:
            return len(f.readlines())


if __name__ == "__main__":
    unittest.main()
