"""quor FILE on a model the test writes: the window shows the bake's progress, then the model;
its scene is kept in the user's cache, so that the next open makes no bake until a file of the
model changes; Escape during the bake and a refused model leave nothing behind; a cache that
cannot be written still shows the model; a model dropped on the window opens in a new viewer."""

import math
import os
import shutil
import signal
import tempfile
import time
import unittest

from Xlib import X, display
from Xlib.protocol import event as xevent

from test_imported_model import is_red, is_yellow, write_box
from viewer import CAPTION, WINE, Viewer, ViewerTestCase, wait_for, wait_for_still

BAR = (242, 191, 51)  # render/progress_overlay.h's bar colour in 8 bits
GREY = (77, 77, 77)  # the bar's empty part


def near(p, target, tolerance=4):
    return all(abs(a - b) <= tolerance for a, b in zip(p, target))


def bar_fill(image):
    """How far the progress bar is filled (0..1) in the row that shows most of it; None when
    the window shows no bar."""
    best = None
    for y in range(image.height):
        row = [image.pixel(x, y) for x in range(image.width)]
        filled = sum(1 for p in row if near(p, BAR))
        empty = sum(1 for p in row if near(p, GREY))
        if filled + empty > image.width // 2 and (best is None or filled + empty > best[0]):
            best = (filled + empty, filled / (filled + empty))
    return best and best[1]


def shows_model(image):
    return image.fraction(is_red) > 0.02 and image.fraction(is_yellow) > 0.02


def grid_obj(n=120):
    """A rolling ground of 2 n^2 triangles: a bake that takes a while."""
    lines = []
    for j in range(n + 1):
        for i in range(n + 1):
            x, z = i / n * 20 - 10, j / n * 20 - 10
            lines.append("v %.4f %.4f %.4f" % (x, 1 + math.sin(x) * math.cos(z), z))
    for j in range(n):
        for i in range(n):
            a = j * (n + 1) + i + 1
            lines.append("f %d %d %d %d" % (a, a + n + 1, a + n + 2, a + 1))
    return "\n".join(lines) + "\n"


def process_gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    with open("/proc/%d/stat" % pid) as f:  # a zombie is gone but for its parent's wait
        return f.read().rsplit(")", 1)[1].split()[0] == "Z"


def message_box(v):
    """The viewer's message box ("Quor") once it is shown, else None."""
    for win in v.x.screen().root.query_tree().children:
        try:
            if win.get_wm_name() == "Quor" and win.get_attributes().map_state == X.IsViewable:
                return win
        except Exception:
            pass
    return None


@unittest.skipIf(WINE, "the Linux viewer's own tests; tests/e2e/win32 has the Windows program's")
class OpenModelTest(ViewerTestCase):
    def setUp(self):
        super().setUp()
        self.work = tempfile.mkdtemp(prefix="quor-open-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.home = os.path.join(self.work, "home")
        self.models = os.path.join(self.work, "models")
        os.makedirs(self.home)
        os.makedirs(self.models)
        self.model = write_box(self.models)
        self.calls = os.path.join(self.work, "calls")
        self.go = os.path.join(self.work, "go")
        self.cache = os.path.join(self.home, ".cache", "quor")
        # For a stand-in that says how far it is and waits for the test before it bakes.
        self.wait_for_go = ("echo 'quor-bake: lighting 40%%' >&2\n"
                            "n=0; while [ ! -e '%s' ] && [ $n -lt 1200 ]; do sleep 0.05; "
                            "n=$((n+1)); done" % self.go)

    def env(self, **more):
        """A home of the test's own: the cache, the log and the pictures go there."""
        env = {"HOME": self.home, "XDG_CACHE_HOME": None, "XDG_CONFIG_HOME": None,
               "XDG_STATE_HOME": None, "TMPDIR": self.work}
        env.update(more)
        return env

    def baker_stand_in(self, before_bake):
        """A quor-bake linked beside the viewer (as in the build's bin folder) that notes each
        call, runs the shell lines given, then becomes the real baker. The same file each time:
        a changed baker would bake again."""
        path = os.path.join(self.work, "quor-bake")
        lines = os.path.join(self.work, "before-bake")
        with open(lines, "w") as f:
            f.write(before_bake + "\n")
        if not os.path.exists(path):
            with open(path, "w") as f:
                f.write("#!/bin/sh\necho \"$@\" >> '%s'\n. '%s'\nexec '%s' \"$@\"\n"
                        % (self.calls, lines, os.environ["QUOR_BAKE"]))
            os.chmod(path, 0o755)
        return lambda viewer: os.symlink(path, os.path.join(viewer.folder, "quor-bake"))

    def calls_made(self):
        if not os.path.exists(self.calls):
            return 0
        with open(self.calls) as f:
            return len(f.readlines())

    def open_model(self, before_bake="", model=None, env=None):
        return Viewer(with_data=False, args=[model or self.model], env=env or self.env(),
                      before_start=self.baker_stand_in(before_bake))

    def entries(self):
        """The cache's scene folders and anything else in it but the lock files."""
        if not os.path.isdir(self.cache):
            return []
        return sorted(n for n in os.listdir(self.cache) if not n.endswith(".lock"))

    def test_the_bake_shows_its_progress_then_the_model_which_opens_again_without_a_bake(self):
        with self.open_model(self.wait_for_go) as v:
            fill = wait_for(lambda: bar_fill(v.screenshot()), what="the progress bar")
            self.assertAlmostEqual(fill, 0.4, delta=0.03)
            # The window answers while the baker works: a resize is drawn at the new size.
            v.resize(400, 260)
            wait_for(lambda: v.client_size() == (400, 260) and bar_fill(v.screenshot()),
                     what="the progress drawn at the new size")
            self.assertEqual(v.proc.poll(), None)
            with open(self.go, "w"):
                pass
            frame = wait_for(lambda: (lambda f: shows_model(f) and f)(wait_for_still(v)),
                             60, "the model")
            self.assertIsNone(bar_fill(frame))
            # F12's picture goes to the user's pictures, not into the cache.
            v.tap("F12")
            pictures = os.path.join(self.home, "Pictures")
            wait_for(lambda: os.path.isdir(pictures) and os.listdir(pictures), what="the picture")
            self.assertEqual(v.quit_with_escape(), 0)
        self.assertEqual(self.calls_made(), 1)
        [key] = self.entries()
        scene = os.path.join(self.cache, key)
        self.assertEqual([n for n in os.listdir(scene) if n.endswith(".png")], [])
        before = os.stat(os.path.join(scene, "Vertices.sng"))

        # Again: no baker is started, and the scene is the one made before.
        started = time.monotonic()
        with self.open_model() as v:
            frame = wait_for(lambda: (lambda f: shows_model(f) and f)(wait_for_still(v)),
                             60, "the model")
            cached = time.monotonic() - started
            self.assertEqual(v.quit_with_escape(), 0)
        self.assertEqual(self.calls_made(), 1)
        after = os.stat(os.path.join(scene, "Vertices.sng"))
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
        started = time.monotonic()
        with Viewer(with_data=False, args=[scene], env=self.env()) as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 60, "the scene folder")
            folder = time.monotonic() - started
            self.assertEqual(v.quit_with_escape(), 0)

        # A touched texture bakes again.
        texture = os.path.join(self.models, "checker.png")
        os.utime(texture, ns=(before.st_mtime_ns + 10**9, before.st_mtime_ns + 10**9))
        started = time.monotonic()
        with self.open_model() as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 60, "the model")
            baked = time.monotonic() - started
            self.assertEqual(v.quit_with_escape(), 0)
        print("from the command to the model's first still frame: %.2f s with a bake, %.2f s "
              "from the cache, %.2f s for quor DIR on the same scene" % (baked, cached, folder))
        self.assertEqual(self.calls_made(), 2)
        self.assertEqual(len(self.entries()), 2)

    def test_two_viewers_of_one_model_share_one_bake(self):
        with self.open_model(self.wait_for_go) as first:
            wait_for(lambda: self.calls_made() == 1, what="the first bake")
            with self.open_model(self.wait_for_go) as second:
                # The second waits for the first's bake, showing that it does.
                wait_for(lambda: bar_fill(second.screenshot()) is not None, what="its wait")
                with open(self.go, "w"):
                    pass
                for v in (first, second):
                    wait_for(lambda: shows_model(wait_for_still(v)), 60, "the model")
                    self.assertEqual(v.quit_with_escape(), 0)
        self.assertEqual(self.calls_made(), 1)
        self.assertEqual(len(self.entries()), 1)

    def test_escape_during_the_bake_ends_the_baker_and_leaves_no_scene(self):
        grid = os.path.join(self.models, "grid.obj")
        with open(grid, "w") as f:
            f.write(grid_obj())
        pid_file = os.path.join(self.work, "pid")
        with self.open_model("echo $$ > '%s.new'; mv '%s.new' '%s'" % ((pid_file,) * 3),
                             model=grid) as v:
            wait_for(lambda: os.path.exists(pid_file), what="the baker")
            with open(pid_file) as f:
                pid = int(f.read())
            os.kill(pid, signal.SIGSTOP)  # in the middle of its bake
            self.assertIsNotNone(wait_for(lambda: bar_fill(v.screenshot()) is not None,
                                          what="the progress"))
            self.assertEqual(v.quit_with_escape(), 0)
        wait_for(lambda: process_gone(pid), what="the baker to end")
        self.assertEqual(self.entries(), [])

    def test_a_model_the_baker_refuses_is_named_in_a_message_box_and_ends_with_status_1(self):
        broken = os.path.join(self.models, "broken.obj")
        with open(broken, "wb") as f:
            f.write(b"\x00\xffnot a model at all\n")
        with self.open_model(model=broken) as v:
            window = wait_for(lambda: message_box(v), 60, "the message box")
            # Its text is on standard error too, naming the file and the reason.
            line = wait_for(lambda: [l for l in v.stderr_lines() if l.startswith("quor: ")],
                            what="the message")[0]
            self.assertTrue(line.startswith("quor: cannot open %s: " % broken), line)
            self.assertGreater(len(line), len("quor: cannot open %s: " % broken))
            self.assertIsNone(v.proc.poll())  # the box waits for the user
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            v.key_down("Return")
            v.key_up("Return")
            self.assertEqual(v.exit_status(), 1)
        self.assertEqual(self.entries(), [])

    def test_a_cache_that_cannot_be_written_still_shows_the_model(self):
        not_a_folder = os.path.join(self.work, "cache-file")
        with open(not_a_folder, "w"):
            pass
        temporary = os.path.join(self.work, "tmp")
        os.makedirs(temporary)
        with self.open_model(env=self.env(XDG_CACHE_HOME=not_a_folder, TMPDIR=temporary)) as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 60, "the model")
            self.assertEqual(len(os.listdir(temporary)), 1)  # baked there meanwhile
            self.assertEqual(v.quit_with_escape(), 0)
        self.assertEqual(os.listdir(temporary), [])
        self.assertEqual(self.calls_made(), 1)

    def test_a_cache_that_cannot_take_the_scene_gives_way_to_a_temporary_folder(self):
        # The baker cannot write into the cache (a full disk) and names the folder it tried.
        full = ('case "$4" in "%s"/*) echo "quor-bake: cannot write $4: No space left on '
                'device" >&2; exit 1;; esac' % self.cache)
        temporary = os.path.join(self.work, "tmp")
        os.makedirs(temporary)
        with self.open_model(full, env=self.env(TMPDIR=temporary)) as v:
            wait_for(lambda: shows_model(wait_for_still(v)), 60, "the model")
            self.assertEqual(v.quit_with_escape(), 0)
        self.assertEqual(self.calls_made(), 2)
        self.assertEqual(os.listdir(temporary), [])
        self.assertEqual(self.entries(), [])

    def test_a_dropped_model_opens_in_a_new_viewer_and_this_one_ends(self):
        v = Viewer(env=self.env(), before_start=self.baker_stand_in(""))
        self.addCleanup(v.close)
        wait_for_still(v)
        source = display.Display(v.xvfb.name)
        self.addCleanup(source.close)
        finished = drop_file(source, v.window.id, self.model)
        self.assertTrue(finished.data[1][1] & 1, "the drop was not taken")
        self.assertEqual(v.exit_status(), 0)

        def new_viewer():
            for win in v.x.screen().root.query_tree().children:
                try:
                    pid = win.get_full_property(v.x.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
                    if (win.get_wm_name() == CAPTION and pid and pid.value[0] != v.proc.pid
                            and win.get_attributes().map_state == X.IsViewable):
                        return win, pid.value[0]
                except Exception:
                    pass
            return None

        window, pid = wait_for(new_viewer, what="the new viewer")
        self.addCleanup(lambda: process_gone(pid) or os.kill(pid, signal.SIGKILL))
        v.window, v._damage = window, None
        wait_for(lambda: shows_model(wait_for_still(v)), 60, "the dropped model")
        self.assertEqual(self.calls_made(), 1)


def drop_file(x, target_id, path):
    """Drags the file over the window and drops it, as a file manager does (XDND version 5,
    the list as text/uri-list), and returns the target's XdndFinished message."""
    atom = x.intern_atom
    source = x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    target = x.create_resource_object("window", target_id)
    uri_list = atom("text/uri-list")
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    def send(name, data):
        target.send_event(xevent.ClientMessage(window=target, client_type=atom(name),
                                               data=(32, data)), event_mask=0)
        x.flush()

    def next_event(kind, name=None):
        end = time.monotonic() + 20
        while time.monotonic() < end:
            while x.pending_events():
                e = x.next_event()
                if e.type == kind and (name is None or e.client_type == atom(name)):
                    return e
                if e.type == X.SelectionRequest:
                    answer(e)
            time.sleep(0.02)
        raise AssertionError("timed out waiting for " + (name or str(kind)))

    def answer(request):
        quoted = "".join(c if c.isalnum() or c in "/._-" else "%%%02X" % ord(c) for c in path)
        request.requestor.change_property(request.property, uri_list, 8,
                                          ("file://%s\r\n" % quoted).encode())
        request.requestor.send_event(xevent.SelectionNotify(
            time=request.time, requestor=request.requestor, selection=request.selection,
            target=request.target, property=request.property), event_mask=0)
        x.flush()

    send("XdndEnter", [source.id, 5 << 24, uri_list, 0, 0])
    send("XdndPosition", [source.id, 0, (20 << 16) | 20, X.CurrentTime, atom("XdndActionCopy")])
    status = next_event(X.ClientMessage, "XdndStatus")
    assert status.data[1][1] & 1, "the window does not take the drop"
    send("XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
    return next_event(X.ClientMessage, "XdndFinished")


if __name__ == "__main__":
    unittest.main()
