"""Every test of the tree is declared where it lives: a Python test module that no
quor_add_python_tests names, or a GoogleTest source that its folder's CMakeLists.txt does not
name, would never run."""

import os
import re
import unittest

SOURCE = os.environ["QUOR_SOURCE_DIR"]
KEYWORDS = {"MODULES", "TIMEOUT", "WINE", "ENVIRONMENT", "PROPERTIES"}


def tree_files(suffix_test):
    found = []
    for root, dirs, files in os.walk(SOURCE):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build"))
                         and not os.path.exists(os.path.join(root, d, "CMakeCache.txt")))
        found.extend(os.path.join(root, name) for name in sorted(files) if suffix_test(name))
    return found


def read(path):
    with open(path, encoding="utf-8") as f:
        return re.sub(r"#[^\n]*", "", f.read())


def registered_modules():
    """The Python test modules each quor_add_python_tests call names, as paths."""
    modules = set()
    for cmake in tree_files(lambda name: name == "CMakeLists.txt"):
        folder = os.path.dirname(cmake)
        for call in re.findall(r"\bquor_add_python_tests\(([^)]*)\)", read(cmake)):
            args = call.split()
            directory = args[1].replace("${CMAKE_CURRENT_SOURCE_DIR}", folder)
            listing = False
            for arg in args[2:]:
                if arg in KEYWORDS:
                    listing = arg == "MODULES"
                elif listing:
                    modules.add(os.path.join(directory, arg + ".py"))
    return modules


class Registered(unittest.TestCase):
    def test_every_python_test_module_is_registered(self):
        modules = tree_files(lambda name: name.startswith("test_") and name.endswith(".py"))
        registered = registered_modules()
        # The end-to-end tests of both programs and the scripts' tests, at least.
        for path in ("tests/e2e/test_view.py", "tests/e2e/win32/test_wine_view.py",
                     "tests/scripts/test_setup.py", "tests/scripts/test_registered.py"):
            self.assertIn(os.path.join(SOURCE, path), registered)
        unregistered = [os.path.relpath(m, SOURCE) for m in modules if m not in registered]
        self.assertEqual(unregistered, [])

    def test_every_googletest_source_is_named_in_its_folders_cmake_file(self):
        sources = [path for path in tree_files(lambda name: name.endswith("_test.cpp"))
                   if os.path.relpath(path, SOURCE).startswith("tests" + os.sep)]
        self.assertGreater(len(sources), 20)
        unnamed = []
        for path in sources:
            cmake = os.path.join(os.path.dirname(path), "CMakeLists.txt")
            listed = os.path.exists(cmake) and re.search(
                r"(?<![\w./-])%s(?![\w.-])" % re.escape(os.path.basename(path)), read(cmake))
            if not listed:
                unnamed.append(os.path.relpath(path, SOURCE))
        self.assertEqual(unnamed, [])


if __name__ == "__main__":
    unittest.main()
