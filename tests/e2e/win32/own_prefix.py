"""A Wine prefix of a test class's own, made afresh as a fresh machine's first test run has it."""

import os
import shutil
import subprocess
import tempfile

WINE_PREFIX = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                           "support", "wine_prefix")


class OwnWinePrefix:
    """Mixed in before the test case: the class's tests run in a prefix made for it, of Wine's
    WINE_ARCH (None: Wine's default), which is removed after them."""

    WINE_ARCH = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.saved_prefix = os.environ["WINEPREFIX"]
        cls.prefix = tempfile.mkdtemp(prefix="quor-own-prefix-")
        env = dict(os.environ, **({"WINEARCH": cls.WINE_ARCH} if cls.WINE_ARCH else {}))
        subprocess.run([WINE_PREFIX, cls.prefix], check=True, timeout=240, env=env)
        os.environ["WINEPREFIX"] = cls.prefix

    @classmethod
    def tearDownClass(cls):
        subprocess.run([WINE_PREFIX, "--stop", cls.prefix], timeout=60)
        os.environ["WINEPREFIX"] = cls.saved_prefix
        shutil.rmtree(cls.prefix, ignore_errors=True)
        super().tearDownClass()
