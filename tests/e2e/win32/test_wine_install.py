"""quor.exe as Windows users get it: its version and manifest, the zip's texts, the installer's
silent install and uninstall with the model file types it registers, and a folder of any name."""

import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

from pe_image import (IMAGE_FILE_LARGE_ADDRESS_AWARE, RT_GROUP_ICON, RT_MANIFEST, RT_VERSION,
                      PeImage, version_strings)
from viewer import (DATA_FILES, WINE, Viewer, ViewerTestCase, host_path, is_clear,
                    program_path, wait_for, wait_for_still)

BUILD = os.path.dirname(os.environ["QUOR_BIN_DIR"])
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..", "..")
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quor"
TEXTS = ["README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]
PROGRAMS = ["quor.exe", "quor-bake.exe"]


def project_version():
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise AssertionError("no project version in the build's cache")


def wine(*args, timeout=120):
    return subprocess.run([WINE, *args], capture_output=True, text=True, timeout=timeout)


def registry_has(key):
    return wine("reg", "query", key).returncode == 0


# The model file types that the installer registers, and how reg export writes an empty value.
CLASSES = r"HKEY_LOCAL_MACHINE\Software\Classes"
MODEL_EXTENSIONS = [".gltf", ".glb", ".obj", ".fbx", ".dae", ".3ds", ".blend", ".ifc", ".ply",
                    ".stl"]
REG_NONE = "hex(0):"


def reg_string(text):
    """The string of a quoted .reg file string and what follows it."""
    assert text[0] == '"', text
    chars, at = [], 1
    while text[at] != '"':
        if text[at] == "\\":
            at += 1
        chars.append(text[at])
        at += 1
    return "".join(chars), text[at + 1:]


def parse_reg(text):
    """{key: {value name: data}} of a .reg file: strings unquoted, others as written ("" names
    a key's default value)."""
    keys, key = {}, None
    for line in text.replace("\\\n  ", "").splitlines():  # a value continued on the next line
        if line.startswith("["):
            key = line[1:-1]
            keys[key] = {}
        elif line.startswith(("@=", '"')):
            name, rest = ("", line[1:]) if line[0] == "@" else reg_string(line)
            data = rest[1:]
            keys[key][name] = reg_string(data)[0] if data.startswith('"') else data
    return keys


def registry(key):
    """Everything under the key, read with reg export."""
    folder = tempfile.mkdtemp(dir=os.path.join(os.environ["WINEPREFIX"], "drive_c"))
    try:
        file = os.path.join(folder, "export.reg")
        done = wine("reg", "export", key, program_path(folder, "export.reg"), "/y")
        assert done.returncode == 0, done.stdout + done.stderr
        with open(file, encoding="utf-16") as f:
            return parse_reg(f.read())
    finally:
        shutil.rmtree(folder, True)


class ExecutableTest(ViewerTestCase):
    def setUp(self):
        super().setUp()
        self.image = PeImage(os.path.join(os.environ["QUOR_BIN_DIR"], "quor.exe"))
        self.resources = self.image.resources()

    def test_the_version_resource_carries_the_projects_version(self):
        version = project_version()
        fixed, strings = version_strings(self.resources[(RT_VERSION, 1)])
        self.assertEqual(fixed, tuple(int(n) for n in version.split(".")) + (0,))
        self.assertEqual(strings["FileVersion"], version)
        self.assertEqual(strings["ProductVersion"], version)
        self.assertEqual(strings["ProductName"], "Quor")
        self.assertEqual(strings["OriginalFilename"], "quor.exe")
        self.assertIn("Quor developers", strings["LegalCopyright"])

    def test_the_manifest_asks_for_dpi_awareness_utf8_and_no_elevation(self):
        manifest = ElementTree.fromstring(self.resources[(RT_MANIFEST, 1)])
        found = {element.tag.split("}")[1]: (element.text or "", element.attrib)
                 for element in manifest.iter()}
        self.assertIn("PerMonitorV2", found["dpiAwareness"][0])
        self.assertEqual(found["activeCodePage"][0], "UTF-8")
        self.assertEqual(found["requestedExecutionLevel"][1]["level"], "asInvoker")
        systems = {e.attrib["Id"] for e in manifest.iter() if e.tag.endswith("supportedOS")}
        self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", systems)  # Windows 10 and 11

    def test_large_address_aware_with_a_256_pixel_icon(self):
        self.assertTrue(self.image.characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE)
        group = self.resources[(RT_GROUP_ICON, "QUOR")]
        count = int.from_bytes(group[4:6], "little")
        sizes = sorted(group[6 + 14 * k] or 256 for k in range(count))
        self.assertEqual(sizes, [16, 32, 48, 256])


class ZipTest(ViewerTestCase):
    def test_the_zip_holds_the_program_its_data_and_texts_with_windows_line_ends(self):
        with zipfile.ZipFile(os.path.join(BUILD, "quor-windows-x86.zip")) as z:
            self.assertEqual(sorted(z.namelist()), sorted(PROGRAMS + DATA_FILES + TEXTS))
            texts = {name: z.read(name) for name in TEXTS}
            for program in PROGRAMS:
                with open(os.path.join(os.environ["QUOR_BIN_DIR"], program), "rb") as f:
                    self.assertEqual(z.read(program), f.read(), program)
        for name, text in texts.items():
            with self.subTest(name=name):
                lines = text.split(b"\n")
                self.assertEqual(lines[-1], b"")
                self.assertTrue(all(line.endswith(b"\r") for line in lines[:-1]))
        readme = texts["README.txt"].decode()
        for part in ("Keys", "Menu", "Files", "Escape", "Wireframe", "Log.txt",
                     project_version()):
            self.assertIn(part, readme)
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as f:
            self.assertEqual(texts["LICENSE.txt"], f.read().replace(b"\n", b"\r\n"))
        notices = texts["THIRD-PARTY-NOTICES.txt"].decode()
        for part in ("freeglut", "Pawel W. Olszta", "winpthreads", "mingw-w64", "Embree",
                     "Apache License", "Assimp", "BSD-3-clause", "zlib"):
            self.assertIn(part, notices)


class InstallerTest(ViewerTestCase):
    BOUND_SECONDS = 300

    def setUp(self):
        super().setUp()
        self.setup_exe = os.path.join(BUILD, f"quor-{project_version()}-setup.exe")
        query = wine("cmd", "/c", "echo", "%ProgramFiles%")
        self.folder = host_path(query.stdout.strip() + "\\Quor")
        self.exe = query.stdout.strip() + "\\Quor\\quor.exe"
        start_menu = wine("cmd", "/c", "echo", "%ProgramData%").stdout.strip()
        self.shortcut = host_path(start_menu + "\\Microsoft\\Windows\\Start Menu\\Programs"
                                  "\\Quor\\Quor.lnk")

    def test_a_silent_install_runs_and_a_silent_uninstall_leaves_nothing(self):
        self.assertFalse(os.path.exists(self.folder), "Quor is installed in the prefix already")
        installed = wine(self.setup_exe, "/S")
        self.assertEqual(installed.returncode, 0, installed.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         sorted(PROGRAMS + ["uninstall.exe"] + DATA_FILES + TEXTS))
        self.assertTrue(os.path.isfile(self.shortcut))
        entry = wine("reg", "query", UNINSTALL_KEY).stdout
        for value in ("DisplayName", "DisplayVersion", "UninstallString", "InstallLocation"):
            self.assertIn(value, entry)
        self.assertIn(project_version(), entry)

        exe = os.path.join(self.folder, "quor.exe")
        with Viewer(command=[WINE, exe]) as v:
            frame = wait_for_still(v)
            self.assertLess(frame.fraction(is_clear), 0.5)
            self.assertEqual(v.stderr_lines(), [])
            self.assertEqual(v.quit_with_escape(), 0)

        removed = wine(os.path.join(self.folder, "uninstall.exe"), "/S")
        self.assertEqual(removed.returncode, 0, removed.stderr)
        # The uninstaller goes on from a copy of itself in the temporary folder.
        wait_for(lambda: not os.path.exists(self.folder), 60, "the folder to be removed")
        wait_for(lambda: not registry_has(UNINSTALL_KEY), 60, "the registry entry to go")
        self.assertFalse(os.path.exists(self.shortcut))
        self.assertFalse(os.path.exists(os.path.dirname(self.shortcut)))

    def test_quor_is_offered_for_model_files_and_the_uninstaller_takes_back_only_that(self):
        self.maxDiff = None
        self.assertFalse(os.path.exists(self.folder), "Quor is installed in the prefix already")
        # Another program's: the default program of .stl and .obj, and its "Open with" entry.
        for key, value in ((r"\.stl", ["/ve", "/d", "Other.Model"]),
                           (r"\.stl\OpenWithProgids", ["/v", "Other.Model", "/t", "REG_NONE"]),
                           (r"\.obj", ["/ve", "/d", "Other.Model"])):
            added = wine("reg", "add", CLASSES + key, *value, "/f")
            self.assertEqual(added.returncode, 0, added.stdout + added.stderr)
        before = registry(CLASSES)

        installed = wine(self.setup_exe, "/S")
        self.assertEqual(installed.returncode, 0, installed.stderr)
        after = registry(CLASSES)
        model, application = CLASSES + r"\Quor.Model", CLASSES + r"\Applications\quor.exe"
        open_command = {"": f'"{self.exe}" "%1"'}
        expected = {
            model: {"": "3D model"}, model + r"\DefaultIcon": {"": f'"{self.exe}",0'},
            model + r"\shell": {}, model + r"\shell\open": {},
            model + r"\shell\open\command": open_command,
            application: {"FriendlyAppName": "Quor"}, application + r"\shell": {},
            application + r"\shell\open": {}, application + r"\shell\open\command": open_command,
            application + r"\SupportedTypes": {ext: REG_NONE for ext in MODEL_EXTENSIONS}}
        for extension in MODEL_EXTENSIONS:
            key = CLASSES + "\\" + extension
            if key not in before:
                expected[key] = {}
            expected[key + r"\OpenWithProgids"] = {"Quor.Model": REG_NONE}
        new = {key: {name: data for name, data in values.items()
                     if before.get(key, {}).get(name) != data}
               for key, values in after.items()}
        self.assertEqual({key: values for key, values in new.items()
                          if values or key not in before}, expected)
        # No default taken away, nothing of another program's changed.
        changed = [key for key, values in before.items()
                   if any(after.get(key, {}).get(name) != data for name, data in values.items())]
        self.assertEqual(changed, [])

        removed = wine(os.path.join(self.folder, "uninstall.exe"), "/S")
        self.assertEqual(removed.returncode, 0, removed.stderr)
        # The uninstaller goes on from a copy of itself; the types go last.
        wait_for(lambda: not os.path.exists(self.folder), 60, "the folder to be removed")
        wait_for(lambda: not registry_has(model), 60, "the model file type to go")
        left = registry(CLASSES)
        changed = {key: values for key, values in left.items() if before.get(key) != values}
        self.assertEqual((changed, [key for key in before if key not in left]), ({}, []))


class FolderNameTest(ViewerTestCase):
    def test_a_folder_with_cyrillic_and_cjk_letters_holds_the_scene(self):
        with Viewer(folder_suffix=" Модели 3D 模型") as v:
            frame = wait_for_still(v)
            self.assertLess(frame.fraction(is_clear), 0.5)
            self.assertEqual(v.stderr_lines(), [])
            self.assertEqual(v.quit_with_escape(), 0)


if __name__ == "__main__":
    unittest.main()
