"""quor-bake.exe and the Linux baker run from the tests: paths as each system names them."""

import os
import subprocess

WINE64 = os.environ.get("QUOR_WINE64")
BAKE_EXE = os.environ.get("QUOR_BAKE_EXE")
LINUX_BAKE = os.environ.get("QUOR_LINUX_BAKE")


def windows_path(path):
    """The path as a Windows program under Wine names it: drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def bake_exe(*args, timeout=240):
    """quor-bake.exe under 64-bit Wine; the arguments that are paths of this machine (they
    begin with a slash) are given as Windows paths."""
    args = [windows_path(a) if a.startswith("/") else a for a in args]
    return subprocess.run([WINE64, BAKE_EXE, *args], capture_output=True, text=True,
                          timeout=timeout)


def bake_linux(*args, timeout=240):
    return subprocess.run([LINUX_BAKE, *args], capture_output=True, text=True, timeout=timeout)
