"""The Debian packages of the viewer and its baker: what they hold, what Debian's checker says of
them, and a real install, run and removal on this machine."""

import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from test_imported_model import is_red, is_yellow, write_box
from viewer import (DATA_FILES, ICON_SIZES, Viewer, ViewerTestCase, is_clear, wait_for,
                    wait_for_still)

SOURCE_DIR = os.environ.get("QUOR_SOURCE_DIR", "")
BUILD_DIR = os.environ.get("QUOR_BUILD_DIR", "")
ARCHITECTURES = {"quor": "i386", "quor-bake": "amd64"}
DOCUMENTS = ["/usr/share/doc/{}/copyright", "/usr/share/doc/{}/changelog.gz",
             "/usr/share/man/man1/{}.1.gz"]
# The command and the program it links to, in each package.
PROGRAMS = {name: ("/usr/bin/" + name, "/usr/lib/quor/" + name) for name in ARCHITECTURES}
# The model files the baker reads, by the file name extensions that name them.
MODEL_EXTENSIONS = ["gltf", "glb", "obj", "stl", "dae", "3ds", "blend", "ply", "fbx", "ifc"]
MIME_GLOBS = "/usr/share/mime/globs"
# An ordinary user, as root can become one.
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=600, **kwargs)


def sanitized_build():
    """Whether BUILD_DIR is a sanitizer build, whose viewer needs the sanitizers' runtimes."""
    try:
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
            return "QUOR_SANITIZE:BOOL=ON" in f.read().split()
    except OSError:
        return False


def installed(package):
    status = run(["dpkg-query", "-W", "-f=${Status}", package])
    return status.stdout if status.returncode == 0 else ""


def apt_get(*args):
    return run(["apt-get", "-y", *args], env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))




def stanza_fields(stanza):
    """{field: value} of a stanza of Debian's control format, continuation lines joined."""
    fields, name = {}, None
    for line in stanza.strip("\n").splitlines():
        if line[:1].isspace():
            fields[name] += "\n" + line.strip()
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def help_options(text):
    """The options that a --help text lists at the start of its lines."""
    return set(re.findall(r"^ +(--[a-z-]+)", text, re.MULTILINE))


@unittest.skipIf(sanitized_build(), "a sanitizer build needs its runtime: it is not packaged")
class PackageTest(ViewerTestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quor-package-")
        made = run([os.path.join(SOURCE_DIR, "scripts", "package"), cls.folder, BUILD_DIR])
        if made.returncode != 0:
            shutil.rmtree(cls.folder, True)
            raise AssertionError("scripts/package failed:\n" + made.stdout + made.stderr)
        cls.debs = {name.split("_")[0]: os.path.join(cls.folder, name)
                    for name in sorted(os.listdir(cls.folder)) if name.endswith(".deb")}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def field(self, package, name):
        return run(["dpkg-deb", "--field", self.debs[package], name]).stdout.strip()

    def contents(self, package):
        """{path: listing line} of the package's files and links."""
        listing = run(["dpkg-deb", "--contents", self.debs[package]]).stdout.splitlines()
        return {line.split()[5].lstrip("."): line for line in listing
                if not line.split()[5].endswith("/")}

    def test_the_packages_are_named_and_described_as_debian_expects(self):
        self.assertEqual(sorted(self.debs), sorted(ARCHITECTURES))
        version = self.field("quor", "Version")
        # Computed from each program's libraries, not written by hand.
        libraries = {"quor": ("libc6", "libgl1", "libglut3.12", "libx11-6", "libpng16-16"),
                     "quor-bake": ("libc6", "libembree3-3", "libassimp5", "libstdc++6")}
        descriptions = {"quor": "walk through a lightmapped scene",
                        "quor-bake": "bake model files into lightmapped scene folders"}
        for package, architecture in ARCHITECTURES.items():
            with self.subTest(package=package):
                self.assertEqual(os.path.basename(self.debs[package]),
                                 f"{package}_{version}_{architecture}.deb")
                self.assertEqual(self.field(package, "Package"), package)
                self.assertEqual(self.field(package, "Version"), version)
                self.assertEqual(self.field(package, "Architecture"), architecture)
                depends = self.field(package, "Depends")
                for library in libraries[package]:
                    self.assertIn(library, depends)
                self.assertTrue(self.field(package, "Description")
                                .startswith(descriptions[package]))
        # The i386 viewer may depend on the amd64 baker because the baker's package says that
        # it serves every architecture.
        self.assertEqual(self.field("quor-bake", "Multi-Arch"), "foreign")
        self.assertIn(f"quor-bake (= {version})", self.field("quor", "Depends").split(", "))

    def test_each_package_holds_its_program_its_data_and_its_documents(self):
        expected = {"quor": {"/usr/share/applications/quor.desktop"} |
                    {"/usr/lib/quor/" + name for name in DATA_FILES} |
                    {f"/usr/share/icons/hicolor/{s}x{s}/apps/quor.png" for s in ICON_SIZES},
                    "quor-bake": set()}
        for package in ARCHITECTURES:
            with self.subTest(package=package):
                files = self.contents(package)
                command, program = PROGRAMS[package]
                self.assertEqual(set(files), expected[package] | {command, program} |
                                 {path.format(package) for path in DOCUMENTS})
                self.assertTrue(files[program].startswith("-rwxr-xr-x"), files[program])
                link = files[command]
                self.assertTrue(link.startswith("l") and
                                link.endswith(f"-> ../lib/quor/{package}"), link)

    @unittest.skipUnless(os.path.exists(MIME_GLOBS), "no shared-mime-info on this machine")
    def test_the_desktop_entry_offers_quor_for_every_model_type_the_desktop_knows(self):
        extracted = os.path.join(self.folder, "entry")
        run(["dpkg-deb", "-x", self.debs["quor"], extracted])
        with open(os.path.join(extracted, "usr/share/applications/quor.desktop")) as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        self.assertEqual(entry["Exec"], "quor %f")
        listed = set(entry["MimeType"].rstrip(";").split(";"))
        # The types shared-mime-info gives each extension; a few also name files of other kinds
        # (.obj, .3ds), and some formats it does not know at all.
        with open(MIME_GLOBS) as f:
            globs = [line.strip().split(":*.") for line in f if ":*." in line]
        types = {ext: {t for t, e in globs if e == ext} for ext in MODEL_EXTENSIONS}
        for extension, known in types.items():
            with self.subTest(extension=extension):
                self.assertEqual(len(listed & known), 1 if known else 0, known)
        self.assertEqual(listed - set().union(*types.values()), set(), "a type of no model")

    def test_the_bakers_copyright_is_its_own_in_debians_format(self):
        extracted = os.path.join(self.folder, "copyright")
        run(["dpkg-deb", "-x", self.debs["quor-bake"], extracted])
        with open(os.path.join(extracted, "usr/share/doc/quor-bake/copyright")) as f:
            text = f.read()
        stanzas = [stanza_fields(stanza) for stanza in text.split("\n\n")]
        self.assertTrue(stanzas[0]["Format"].endswith("/copyright-format/1.0/"))
        self.assertIn("Embree", stanzas[0]["Comment"])
        files = [(s["Files"], s["License"]) for s in stanzas if "Files" in s]
        self.assertEqual(files, [("*", "Expat")])
        # The licence's text in a stanza of its own.
        licenses = [s["License"].split("\n", 1) for s in stanzas if list(s) == ["License"]]
        self.assertEqual([name for name, _ in licenses], ["Expat"])
        self.assertTrue(licenses[0][1].startswith("Permission is hereby granted"))

    def test_debians_checker_finds_no_error_nor_warning(self):
        check = run(["lintian", "--fail-on", "error,warning", *self.debs.values()])
        problems = [line for line in check.stdout.splitlines() if line.startswith(("E:", "W:"))]
        self.assertEqual((check.returncode, problems), (0, []), check.stdout + check.stderr)

    def manual_page(self, package):
        extracted = os.path.join(self.folder, "man")
        run(["dpkg-deb", "-x", self.debs[package], extracted])
        page = run(["man", "-l", os.path.join(extracted, f"usr/share/man/man1/{package}.1.gz")],
                   env=dict(os.environ, MANWIDTH="80", LC_ALL="C"))
        self.assertEqual(page.returncode, 0, page.stderr)
        return page.stdout

    def test_the_viewers_manual_page_tells_keys_menu_and_files(self):
        page = self.manual_page("quor")
        for text in ("KEYS", "MENU", "FILES", "Escape", "Wireframe", "Log.txt", "F12"):
            self.assertIn(text, page)

    def test_the_bakers_manual_page_tells_every_option_of_its_help(self):
        page = self.manual_page("quor-bake")
        baker = os.environ["QUOR_BAKE"]
        options = help_options(run([baker, "--help"]).stdout)
        self.assertGreater(len(options), 10)
        documented = set(re.findall(r"^ {7}(--[a-z-]+)", page, re.MULTILINE))
        self.assertEqual(options - documented, set())
        for text in ("SYNOPSIS", "IMPORT OPTIONS", "EXIT STATUS", "quor(1)"):
            self.assertIn(text, page)

    @unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
    def test_apt_installs_both_they_run_as_a_user_and_removal_leaves_nothing(self):
        # One install at a time on this machine, from this build tree or any other.
        lock = open(os.path.join(tempfile.gettempdir(), "quor-package-test.lock"), "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)
        if any(installed(package) for package in ARCHITECTURES):
            self.skipTest("a quor package is installed on this machine already")
        self.addCleanup(run, ["dpkg", "--purge", *ARCHITECTURES])
        # Both in one command: apt takes the baker that the viewer depends on from it.
        done = apt_get("install", self.debs["quor"], self.debs["quor-bake"])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        owned = set()
        for package in ARCHITECTURES:
            self.assertEqual(installed(package), "install ok installed")
            owned |= set(run(["dpkg-query", "-L", package]).stdout.split())
        # The viewer looks for its baker beside itself.
        self.assertEqual(os.path.dirname(os.path.realpath("/usr/bin/quor")),
                         os.path.dirname(os.path.realpath("/usr/bin/quor-bake")))
        for package in ARCHITECTURES:
            self.assertEqual(run(["man", "-w", package]).stdout.strip(),
                             DOCUMENTS[2].format(package))

        home = tempfile.mkdtemp(prefix="quor-home-")
        self.addCleanup(shutil.rmtree, home, True)
        model = write_box(home)
        shutil.chown(home, "nobody", "nogroup")
        # Its cache, log and pictures in a home of its own.
        user = {name: value for name, value in os.environ.items() if not name.startswith("XDG_")}
        user.update(HOME=home, PATH="/usr/bin:/bin")
        helped = run(AS_NOBODY + ["quor-bake", "--help"], env=user, cwd=home)
        self.assertEqual(helped.returncode, 0, helped.stderr)
        self.assertTrue(helped.stdout.startswith("Usage: quor-bake"), helped.stdout)
        # The installed baker bakes a model as an ordinary user.
        scene = os.path.join(home, "scene")
        baked = run(AS_NOBODY + ["quor-bake", "--import", model, "--out", scene], env=user,
                    cwd=home)
        self.assertEqual(baked.returncode, 0, baked.stderr)
        self.assertTrue(os.path.isfile(os.path.join(scene, "lightmap.tga")))
        # The file manager offers Quor for the model types.
        offered = run(AS_NOBODY + ["gio", "mime", "model/gltf-binary"], env=user)
        self.assertIn("quor.desktop", offered.stdout, offered.stdout + offered.stderr)

        with Viewer(command=["/usr/bin/quor"], launcher=AS_NOBODY, env=user) as v:
            frame = wait_for_still(v)
            self.assertLess(frame.fraction(is_clear), 0.5)
            v.quit_with_escape()
        with self.subTest(step="quor FILE"):
            self.open_a_model_as_a_user(model, user)

        removed = apt_get("remove", *ARCHITECTURES)
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        for package in ARCHITECTURES:
            self.assertEqual(installed(package), "")
        left = [p for p in owned if p.startswith(("/usr/lib/quor", "/usr/share/doc/quor")) or
                p in [path.format(name) for path in DOCUMENTS for name in ARCHITECTURES] or
                p in [command for command, _ in PROGRAMS.values()]]
        self.assertEqual([p for p in left if os.path.lexists(p)], [])

    def open_a_model_as_a_user(self, model, user):
        """quor FILE: the installed viewer runs the installed baker and shows the model."""
        try:
            probe = subprocess.run(AS_NOBODY + ["/usr/bin/quor", model], env=dict(user, DISPLAY=""),
                                   capture_output=True, text=True, timeout=20)
            if "is not a folder" in probe.stderr:
                self.skipTest("this viewer opens scene folders only: " + probe.stderr.strip())
        except subprocess.TimeoutExpired:
            pass  # it went on past the command line: it takes the file
        with Viewer(command=["/usr/bin/quor", model], launcher=AS_NOBODY, env=user) as v:
            wait_for(lambda: v.screenshot().fraction(is_red) > 0.02 and
                     v.screenshot().fraction(is_yellow) > 0.02, 120, "the model's texture")
            self.assertEqual(v.quit_with_escape(), 0)


if __name__ == "__main__":
    unittest.main()
