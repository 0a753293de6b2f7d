"""A build folder of its own, configured with the switches people pass."""

import os
import shutil
import subprocess
import tempfile
import unittest

from viewer import DATA_FILES, ViewerTestCase

CMAKE = os.environ.get("QUOR_CMAKE", "cmake")
SOURCE_DIR = os.environ.get("QUOR_SOURCE_DIR", "")


def elf_class(path):
    with open(path, "rb") as f:
        header = f.read(5)
    return {1: 32, 2: 64}.get(header[4]) if header[:4] == b"\x7fELF" else None


class ConfigureTest(ViewerTestCase):
    BOUND_SECONDS = 280

    def test_without_tests_and_with_own_flags_it_builds_the_32_bit_viewer_and_data(self):
        build = tempfile.mkdtemp(prefix="quor-configure-")
        self.addCleanup(shutil.rmtree, build, True)
        subprocess.run([CMAKE, "-S", SOURCE_DIR, "-B", build, "-DBUILD_TESTING=OFF",
                        "-DCMAKE_CXX_FLAGS=-O1", "-DCMAKE_C_FLAGS=-O1"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run([CMAKE, "--build", build, "-j8"], check=True, stdout=subprocess.DEVNULL)
        bin_dir = os.path.join(build, "bin")
        self.assertEqual(elf_class(os.path.join(bin_dir, "quor")), 32)
        # The baker is a program of the build machine, built in a tree of its own.
        self.assertEqual(elf_class(os.path.join(build, "host-tools", "bake", "quor-bake")), 64)
        for name in DATA_FILES:
            self.assertTrue(os.path.isfile(os.path.join(bin_dir, name)), name)
        # No test was configured or built.
        self.assertFalse(os.path.exists(os.path.join(build, "googletest")))
        self.assertFalse(os.path.exists(os.path.join(build, "tests")))


if __name__ == "__main__":
    unittest.main()
