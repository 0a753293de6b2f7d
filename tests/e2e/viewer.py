"""Runs the real viewer on a private Xvfb display and looks at it as a person would."""

import faulthandler
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from Xlib import X, XK, display
from Xlib.error import XError
from Xlib.ext import damage, xtest
from Xlib.protocol import event as xevent

CAPTION = "Quor (MultiTexture)"


def scene_file_names():
    """The ten data files, as scene/file_names.h names them: six geometry files, then the
    base textures and the lightmap."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                          "scene", "file_names.h")
    with open(header) as f:
        names = re.findall(r'"([^"]+\.(?:sng|tga))"', f.read())
    assert len(names) == 10, names
    return names


DATA_FILES = scene_file_names()
GEOMETRY_FILES = DATA_FILES[:6]
TEXTURE_FILES = DATA_FILES[6:]
CLEAR_RGB = (26, 51, 128)  # glClearColor(0.1, 0.2, 0.5) in 8 bits
ICON_SIZES = (16, 32, 48)

# The program under test: the Linux viewer, or, with QUOR_WINE naming Wine, the Windows program
# run by Wine in the prefix WINEPREFIX (its folders then lie on the prefix's drive C:).
WINE = os.environ.get("QUOR_WINE")


def program_path(folder, name):
    """How the program under test names the file: C:\\... under Wine."""
    path = os.path.join(folder, name)
    if not WINE:
        return path
    drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
    return "C:\\" + os.path.relpath(path, drive_c).replace("/", "\\")


def host_path(path):
    """The file that the program under test names path (C:\\... under Wine)."""
    if not WINE or not path.upper().startswith("C:\\"):
        return path
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *path[3:].split("\\"))


def wait_for(condition, timeout=20.0, what="condition"):
    """Polls condition until it returns a true value or the bound runs out."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def programs_of(folder):
    """The processes running a program of the folder: a baker the viewer started, say."""
    name = os.path.basename(folder).encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                program = f.read().split(b"\0")[0]
        except OSError:
            continue  # ended meanwhile
        if name in program:
            found.append(int(pid))
    return found


class ViewerTestCase(unittest.TestCase):
    """A test that may not run longer than its bound: a hang prints every thread's stack and
    fails the test run instead of waiting for CTest's time-out."""

    BOUND_SECONDS = 120

    def setUp(self):
        faulthandler.dump_traceback_later(self.BOUND_SECONDS, exit=True, file=sys.stderr)

    def tearDown(self):
        faulthandler.cancel_dump_traceback_later()


class Xvfb:
    """A private X server on a free display number, with an optional window manager; its
    screen measures 96 dpi unless the server's arguments say otherwise (Xvfb's own is 100)."""

    def __init__(self, window_manager=False, server_args=(), dpi=96):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-dpi", str(dpi), "-nolisten", "tcp", "-noreset", *server_args],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()  # Xvfb writes it once it accepts clients
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.x = display.Display(self.name)
        if window_manager:
            wait_for(self._wm_running, what="the window manager")

    def _wm_running(self):
        atom = self.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        return self.x.screen().root.get_full_property(atom, X.AnyPropertyType) is not None

    def close(self):
        self.x.close()
        for proc in (self.wm, self.server):
            if proc is not None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


class Viewer:
    """The viewer copied into a private folder, running on its own Xvfb."""

    def __init__(self, with_data=True, window_manager=False, files=None, command=None,
                 read_only=False, launcher=(), data_dir=None, before_start=None, wine=WINE,
                 bin_dir=None, folder_suffix="", args=(), env=None, dpi=96):
        """With a command (an installed viewer, say) that program runs as it is. read_only:
        the viewer's folder cannot be written (as root, the viewer runs as the unprivileged
        user nobody, for whom the folder is read-only too). launcher: a command that runs the
        viewer, given before it. data_dir gives the data files instead of the build's.
        before_start(viewer), when given, runs once the folder and the X server exist and the
        viewer has not started yet. wine: the Wine that runs the Windows program, None for the
        Linux viewer; bin_dir: where the program and its data are, QUOR_BIN_DIR unless given;
        folder_suffix ends the name of the viewer's folder; args follow the program on its
        command line; env: variables to set for it (None for one to unset); dpi is what the
        X server's screen measures."""
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c") if wine else None
        self.folder = tempfile.mkdtemp(prefix="quor-e2e-", suffix=folder_suffix, dir=drive_c)
        bin_dir = bin_dir or os.environ["QUOR_BIN_DIR"]
        program = os.path.join(self.folder, "quor.exe" if wine else "quor")
        shutil.copy(os.path.join(bin_dir, os.path.basename(program)), self.folder)
        if with_data and not command:
            for name in DATA_FILES:
                shutil.copy(os.path.join(data_dir or bin_dir, name), self.folder)
        for name, content in (files or {}).items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(content)
        command = [*launcher, *(command or ([wine, program] if wine else [program])), *args]
        if read_only:
            os.chmod(self.folder, 0o555)
            if os.getuid() == 0:
                command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                           "--"] + command
        self.xvfb = Xvfb(window_manager, dpi=dpi)
        self.x = self.xvfb.x
        if before_start:
            before_start(self)
        # Standard error goes to a file outside the viewer's folder.
        self.stderr = tempfile.TemporaryFile()
        environment = dict(self.xvfb.env)
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.proc = subprocess.Popen(command, env=environment, cwd="/",
                                     stdout=subprocess.DEVNULL, stderr=self.stderr)
        try:
            # Wine starts more slowly, the more so while other programs start in its prefix.
            bound = 60 if wine else 20
            self.window = wait_for(self._find_window, bound, "the viewer's window")
            wait_for(self._viewable, bound, "the window to be shown")
            self.focus()
        except BaseException:
            self.close()  # no viewer or X server outlives a start that failed
            raise

    def focus(self):
        """Gives the window the keyboard focus, as a user's click into it would."""
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.x.sync()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        # Nothing it started outlives the test either: under Wine a child caught starting up
        # when the viewer was killed waits for ever and keeps the prefix's desktop, whose
        # desktop process ends with this display; later programs in the prefix then never
        # hear that their window lost the focus.
        for pid in programs_of(self.folder):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        wait_for(lambda: not programs_of(self.folder), 30, "the viewer's programs to end")
        self.xvfb.close()
        self.stderr.close()
        os.chmod(self.folder, 0o700)
        shutil.rmtree(self.folder, ignore_errors=True)

    # Finding windows.
    def _find_window(self):
        for win in self._all_windows(self.x.screen().root):
            try:
                if win.get_wm_name() == CAPTION:
                    return win
            except Exception:
                pass
        return None

    def _all_windows(self, root):
        for child in root.query_tree().children:
            yield child
            yield from self._all_windows(child)

    def _viewable(self):
        return self.window.get_attributes().map_state == X.IsViewable

    def popup(self):
        """The viewer's open popup menu: a mapped override-redirect top-level window."""
        for win in self.x.screen().root.query_tree().children:
            attrs = win.get_attributes()
            if attrs.override_redirect and attrs.map_state == X.IsViewable and win != self.window:
                geometry = win.get_geometry()
                if geometry.width > 1 and geometry.height > 1:  # Wine maps 1 x 1 helpers
                    return win
        return None

    def open_popup(self, x, y):
        """Opens the popup menu with a right click and returns it once it is drawn (more than
        its background): from then on it holds the keyboard, and keys go to it."""
        self.click(x, y, button=3)
        popup = wait_for(self.popup, what="the popup menu")
        wait_for(lambda: len(set(self.screenshot(popup).pixels())) > 1, what="the menu's items")
        return popup

    def picture_of(self, win):
        """What the window shows; None once it is gone."""
        try:
            return self.screenshot(win)
        except XError:
            return None

    # What a person sees.
    def client_size(self):
        geometry = self.window.get_geometry()
        return geometry.width, geometry.height

    def root_position(self, win=None):
        win = win or self.window
        pos = win.translate_coords(self.x.screen().root, 0, 0)
        return -pos.x, -pos.y

    def screenshot(self, win=None, rows=None):
        """The whole window, or only the rows from rows[0] up to rows[1]."""
        win = win or self.window
        geometry = win.get_geometry()
        top, bottom = rows or (0, geometry.height)
        image = win.get_image(0, top, geometry.width, bottom - top, X.ZPixmap, 0xFFFFFFFF)
        return Image(geometry.width, bottom - top, image.data)

    _damage = None  # made on first use, with the code of its events in _drawn

    def wait_for_drawing(self, timeout=20.0):
        """Returns once the viewer has drawn into its window after the call began: a frame,
        where two screenshots in a row may show the same one. Events queued for this
        connection before the call are read and dropped."""
        if self._damage is None:
            self.x.damage_query_version()  # the server serves a client only after this
            self._damage = self.window.damage_create(damage.DamageReportRawRectangles)
            self._drawn = self.x.query_extension("DAMAGE").first_event + damage.DamageNotifyCode
        self.x.sync()
        while self.x.pending_events():  # drawings from before the call
            self.x.next_event()
        end = time.monotonic() + timeout
        while True:
            while self.x.pending_events():
                if self.x.next_event().type == self._drawn:
                    return
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("timed out waiting for the viewer to draw")
            select.select([self.x.fileno()], [], [], left)

    def stderr_lines(self):
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", "replace").splitlines()

    def root_size(self):
        geometry = self.x.screen().root.get_geometry()
        return geometry.width, geometry.height

    def net_wm_state(self):
        """The names of the window's _NET_WM_STATE atoms."""
        atom = self.x.intern_atom("_NET_WM_STATE")
        prop = self.window.get_full_property(atom, X.AnyPropertyType)
        return {self.x.get_atom_name(a) for a in (prop.value if prop else [])}

    def log_lines(self):
        path = os.path.join(self.folder, "Log.txt")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            return f.read().decode("utf-8").split("\r\n")[:-1]

    # Input, as a user gives it.
    def _keycode(self, name):
        return self.x.keysym_to_keycode(XK.string_to_keysym(name))

    def key_down(self, name):
        xtest.fake_input(self.x, X.KeyPress, self._keycode(name))
        self.x.sync()

    def key_up(self, name):
        xtest.fake_input(self.x, X.KeyRelease, self._keycode(name))
        self.x.sync()

    def tap(self, name, seconds=0.05):
        """A key pressed and released as a person does, a few frames apart."""
        self.key_down(name)
        time.sleep(seconds)
        self.key_up(name)

    def hold(self, names, seconds):
        for name in names:
            self.key_down(name)
        time.sleep(seconds)
        for name in names:
            self.key_up(name)

    def hold_until(self, names, condition, timeout=20.0, what="condition"):
        """Holds the keys until condition() gives a true value (bounded), lets them go and
        returns the value: a hold as long as its effect takes to show, at any frame rate."""
        for name in names:
            self.key_down(name)
        try:
            return wait_for(condition, timeout, what)
        finally:
            for name in names:
                self.key_up(name)

    def move_pointer(self, x, y, win=None):
        rx, ry = self.root_position(win)
        xtest.fake_input(self.x, X.MotionNotify, x=rx + x, y=ry + y)
        self.x.sync()

    def drag(self, start, end, steps=10):
        """Holds the left button at start, moves to end in steps, releases it there."""
        (x0, y0), (x1, y1) = start, end
        self.move_pointer(x0, y0)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        for i in range(1, steps + 1):
            self.move_pointer(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    def click(self, x, y, button=1, win=None):
        self.move_pointer(x, y, win)
        xtest.fake_input(self.x, X.ButtonPress, button)
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()

    def resize(self, width, height):
        """As another client may: a resize that no window manager stands in the way of."""
        self.window.configure(width=width, height=height)
        self.x.sync()

    def request_close(self):
        """What the close box does: a WM_DELETE_WINDOW client message."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=self.window, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self.window.send_event(message, event_mask=0)
        self.x.sync()

    def exit_status(self, timeout=20.0):
        return self.proc.wait(timeout=timeout)

    def quit_with_escape(self, timeout=20.0):
        """Escape held until the viewer ends, and its exit status: a tap could fall within one
        pass of the loop, which then sees the key go down and up at once and goes on. While the
        viewer runs on, the window is given the focus again (a program that was just started
        under Wine may not have taken it yet) and the key pressed anew."""
        end = time.monotonic() + timeout
        while True:
            self.focus()
            self.key_down("Escape")
            try:
                return self.exit_status(min(2.0, max(0.1, end - time.monotonic())))
            except subprocess.TimeoutExpired:
                if time.monotonic() >= end:
                    raise
            finally:
                self.key_up("Escape")


class Image:
    """A screenshot: width x height pixels of 32-bit BGRX."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytes(data)

    def pixel(self, x, y):
        i = 4 * (y * self.width + x)
        b, g, r = self.data[i], self.data[i + 1], self.data[i + 2]
        return r, g, b

    def pixels(self):
        d = self.data
        for i in range(0, len(d), 4):
            yield d[i + 2], d[i + 1], d[i]

    def fraction(self, predicate):
        count = sum(1 for p in self.pixels() if predicate(p))
        return count / (self.width * self.height)

    def crop(self, x0, y0, x1, y1):
        rows = []
        for y in range(y0, y1):
            rows.append(self.data[4 * (y * self.width + x0):4 * (y * self.width + x1)])
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def difference(self, other):
        """Mean absolute difference per colour channel, 0 to 255 (the pad byte is not read)."""
        total = sum(abs(a - b) for a, b in zip(self.data, other.data)) - sum(
            abs(a - b) for a, b in zip(self.data[3::4], other.data[3::4]))
        return total / len(self.data) * 4 / 3

    def save_png(self, path):
        raw = b"".join(
            b"\0" + bytes(c for x in range(self.width) for c in self.pixel(x, y))
            for y in range(self.height))
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        png = (b"\x89PNG\r\n\x1a\n" +
               chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


def read_png(path):
    """Decodes an 8-bit RGB or RGBA PNG without interlacing into an Image, on its own: the
    check does not share the viewer's encoder."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != struct.unpack(">I", data[pos + 8 + length:
                                                                       pos + 12 + length])[0]:
            raise ValueError("bad CRC in " + kind.decode())
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("not an 8-bit RGB(A) picture without interlacing")
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    bgrx = bytearray()
    for line in rows:
        for x in range(width):
            r, g, b = line[x * bpp:x * bpp + 3]
            bgrx += bytes((b, g, r, 0))
    return Image(width, height, bytes(bgrx))


def read_png_rgb(path):
    """Width, height and top-down RGB bytes of an 8-bit RGB(A) PNG."""
    image = read_png(path)
    return image.width, image.height, b"".join(bytes(p) for p in image.pixels())


def near(rgb, target, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, target))


def is_clear(rgb):
    return near(rgb, CLEAR_RGB)


def luminance(rgb):
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b


def profile(image, axis):
    """Mean luminance of every column (axis 'x') or row (axis 'y')."""
    w, h = image.width, image.height
    sums = [0.0] * (w if axis == "x" else h)
    for i, p in enumerate(image.pixels()):
        sums[i % w if axis == "x" else i // w] += luminance(p)
    n = h if axis == "x" else w
    return [s / n for s in sums]


def shift_between(before, after, axis, limit=None):
    """How far the content moved from before to after along the axis, in pixels (positive:
    right or down), found as the offset that matches the two luminance profiles best."""
    a, b = profile(before, axis), profile(after, axis)
    n = len(a)
    limit = limit or n // 3
    best, best_error = 0, float("inf")
    for s in range(-limit, limit + 1):
        pairs = [(a[i], b[i + s]) for i in range(max(0, -s), min(n, n - s))]
        error = sum(abs(x - y) for x, y in pairs) / len(pairs)
        if error < best_error:
            best, best_error = s, error
    return best


def same_scene(a, b):
    """The two frames are the same but for the rows of the frame-rate text, which changes
    by itself."""
    return a.crop(0, 0, a.width, a.height - 24).data == b.crop(0, 0, b.width, b.height - 24).data


def wait_for_change(viewer, before, timeout=20.0):
    """The view at rest again once a frame clearly differs from before: input that moves the
    view at once leaves no glide by which its arrival could be seen."""
    wait_for(lambda: viewer.screenshot().difference(before) > 3, timeout, "the view to change")
    return wait_for_still(viewer, timeout)


def push(viewer, names, timeout=20.0):
    """Holds the keys until the middle rows of a frame clearly differ from what they showed
    before (not the last sub-pixel drift of an earlier glide), and returns both: the least
    move the keys make that can be seen. A few rows are read quickly enough to catch it while
    the view is still near where it was."""
    height = viewer.client_size()[1]
    rows = height // 3, height * 2 // 3
    before = viewer.screenshot(rows=rows)

    def changed():
        now = viewer.screenshot(rows=rows)
        return now if now.data != before.data and now.difference(before) > 3 else None

    return before, viewer.hold_until(names, changed, timeout, "the view to change")


def walk_until(viewer, names, condition, pushes=30, timeout=20.0):
    """Pushes the keys (see push) with the view at rest in between until condition(frame at
    rest) holds, and returns that frame: a walk of many small steps, as far as the condition
    needs and no further, whatever the frame rate makes of a held key."""
    for _ in range(pushes):
        push(viewer, names, timeout)
        frame = wait_for_still(viewer, timeout)
        if condition(frame):
            return frame
    raise AssertionError("%s held %d times and the view never got there" % (names, pushes))


def wait_for_still(viewer, timeout=20.0):
    """The next frame once two frames drawn one after the other show the same scene (the
    camera has stopped)."""

    def still():
        before = viewer.screenshot()
        viewer.wait_for_drawing(timeout)
        now = viewer.screenshot()
        drawn = now.data.strip(b"\0") != b""  # before the first swap the window is black
        return now if drawn and same_scene(before, now) else None

    return wait_for(still, timeout, "the view to come to rest")


def wait_for_lasting_rest(viewer, attempts=3):
    """A still frame that the next still frame matches: the view has stopped for good. A
    repeat is allowed, for a screen that had not been redrawn yet and a last step of the
    camera after it; a view that never stops fails in wait_for_still."""
    for _ in range(attempts):
        still = wait_for_still(viewer)
        if same_scene(still, wait_for_still(viewer)):
            return still
    raise AssertionError("the view kept moving between still frames")
