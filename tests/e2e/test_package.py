"""The Debian package: what it holds, what Debian's checker says of it, and a real install,
run and removal on this machine."""

import fcntl
import os
import shutil
import subprocess
import tempfile
import unittest

from viewer import DATA_FILES, ICON_SIZES, Viewer, ViewerTestCase, is_clear, wait_for_still

SOURCE_DIR = os.environ.get("QUOR_SOURCE_DIR", "")
BUILD_DIR = os.environ.get("QUOR_BUILD_DIR", "")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=600, **kwargs)


def sanitized_build():
    """Whether BUILD_DIR is a sanitizer build, whose viewer needs the sanitizers' runtimes."""
    try:
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
            return "QUOR_SANITIZE:BOOL=ON" in f.read().split()
    except OSError:
        return False


def installed_version():
    status = run(["dpkg-query", "-W", "-f=${Status}", "quor"])
    return status.stdout if status.returncode == 0 else ""


class PackageTest(ViewerTestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as f:
            if "QUOR_SANITIZE:BOOL=ON" in f.read():
                raise unittest.SkipTest("a sanitizer build needs its runtime: it is not packaged")
        cls.folder = tempfile.mkdtemp(prefix="quor-package-")
        made = run([os.path.join(SOURCE_DIR, "scripts", "package"), cls.folder, BUILD_DIR])
        if made.returncode != 0:
            shutil.rmtree(cls.folder, True)
            raise AssertionError("scripts/package failed:\n" + made.stdout + made.stderr)
        debs = [name for name in os.listdir(cls.folder) if name.endswith(".deb")]
        cls.deb = os.path.join(cls.folder, debs[0]) if len(debs) == 1 else None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).stdout.strip()

    def test_the_package_is_named_and_described_as_debian_expects(self):
        self.assertIsNotNone(self.deb)
        version = self.field("Version")
        self.assertEqual(os.path.basename(self.deb), f"quor_{version}_i386.deb")
        self.assertEqual(self.field("Package"), "quor")
        self.assertEqual(self.field("Architecture"), "i386")
        depends = self.field("Depends")
        # Computed from the viewer's libraries, not written by hand.
        for library in ("libc6", "libgl1", "libglut3.12", "libx11-6", "libpng16-16"):
            self.assertIn(library, depends)
        info = run(["dpkg-deb", "--info", self.deb])
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn("Description: walk through a lightmapped scene", info.stdout)

    def test_the_package_holds_the_viewer_its_data_and_its_documents(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).stdout.splitlines()
        paths = {line.split()[5].lstrip(".") for line in listing}
        expected = {"/usr/lib/quor/quor", "/usr/bin/quor", "/usr/share/applications/quor.desktop",
                    "/usr/share/man/man1/quor.1.gz", "/usr/share/doc/quor/copyright",
                    "/usr/share/doc/quor/changelog.gz"}
        expected |= {"/usr/lib/quor/" + name for name in DATA_FILES}
        expected |= {f"/usr/share/icons/hicolor/{s}x{s}/apps/quor.png" for s in ICON_SIZES}
        files = {p for p in paths if not p.endswith("/")}
        self.assertEqual(files, expected)
        self.assertFalse(any("bake" in p for p in paths), "the baker is a build tool")
        link = [line for line in listing if line.split()[5] == "./usr/bin/quor"][0]
        self.assertTrue(link.startswith("l") and link.endswith("-> ../lib/quor/quor"), link)

    def test_debian_s_checker_finds_no_error(self):
        check = run(["lintian", "--fail-on", "error", self.deb])
        errors = [line for line in check.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual((check.returncode, errors), (0, []), check.stdout + check.stderr)

    def test_the_manual_page_tells_keys_menu_and_files(self):
        extracted = os.path.join(self.folder, "man")
        run(["dpkg-deb", "-x", self.deb, extracted])
        page = run(["man", "-l", os.path.join(extracted, "usr/share/man/man1/quor.1.gz")],
                   env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual(page.returncode, 0, page.stderr)
        for text in ("KEYS", "MENU", "FILES", "Escape", "Wireframe", "Log.txt", "F12"):
            self.assertIn(text, page.stdout)

    @unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
    @unittest.skipIf(sanitized_build(), "the sanitizer build's package depends on the sanitizers'"
                     " runtimes, which Debian has for i386 only within its amd64 packages")
    def test_apt_installs_it_the_viewer_runs_and_removal_leaves_nothing(self):
        # One install at a time on this machine, from this build tree or any other.
        lock = open(os.path.join(tempfile.gettempdir(), "quor-package-test.lock"), "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)
        if installed_version():
            self.skipTest("a quor package is installed on this machine already")
        installed = run(["apt-get", "install", "-y", self.deb],
                        env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.addCleanup(run, ["dpkg", "--purge", "quor"])
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        self.assertEqual(installed_version(), "install ok installed")
        owned = run(["dpkg-query", "-L", "quor"]).stdout.split()
        with Viewer(command=["/usr/bin/quor"]) as v:
            frame = wait_for_still(v)
            self.assertLess(frame.fraction(is_clear), 0.5)
            v.quit_with_escape()
        removed = run(["apt-get", "remove", "-y", "quor"],
                      env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        self.assertEqual(installed_version(), "")
        left = [p for p in owned if p.startswith(("/usr/lib/quor", "/usr/share/doc/quor"))
                or p in ("/usr/bin/quor", "/usr/share/man/man1/quor.1.gz")]
        self.assertEqual([p for p in left if os.path.lexists(p)], [])


if __name__ == "__main__":
    unittest.main()
