"""scripts/setup against stand-ins for dpkg, apt-get, id and sudo: what it adds, what it says."""

import os
import shutil
import subprocess
import tempfile
import unittest

SETUP = os.path.join(os.environ["QUOR_SOURCE_DIR"], "scripts", "setup")


class Machine:
    """A PATH of stand-ins: a user (root or not), with or without sudo, and the packages
    that are installed."""

    def __init__(self, root=False, sudo=True, installed=(), i386=False):
        self.dir = tempfile.mkdtemp(prefix="quor-setup-")
        self.log = os.path.join(self.dir, "calls")
        for tool in ("bash", "grep", "dirname", "env", "cat"):
            os.symlink(shutil.which(tool), os.path.join(self.dir, tool))
        installed_list = os.path.join(self.dir, "installed")
        with open(installed_list, "w") as f:
            f.write("".join(p + "\n" for p in installed))
        self._tool("id", f'echo {0 if root else 1000}')
        self._tool("dpkg-query",
                   f'grep -qxF -- "${{@: -1}}" {installed_list} && printf "install ok installed"'
                   ' || exit 1')
        self._tool("dpkg", f'[ "$1" = --print-foreign-architectures ] && {{ '
                           f'{"echo i386" if i386 else "true"}; exit 0; }}; '
                           f'echo "dpkg $*" >>{self.log}')
        self._tool("apt-get", f'echo "apt-get $*" >>{self.log}')
        if sudo:
            self._tool("sudo", f'echo "sudo" >>{self.log}; "$@"')

    def _tool(self, name, body):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write("#!/bin/bash\n" + body + "\n")
        os.chmod(path, 0o755)

    def setup(self, *groups):
        run = subprocess.run([SETUP, *groups], env={"PATH": self.dir}, capture_output=True,
                             text=True, timeout=30)
        calls = []
        if os.path.exists(self.log):
            with open(self.log) as f:
                calls = f.read().splitlines()
        return run, calls

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def installed_packages(calls):
    for call in calls:
        if call.startswith("apt-get ") and " install " in call:
            return [w for w in call.split()[1:] if not w.startswith("-") and w != "install"
                    and not w.startswith("DEBIAN_FRONTEND")]
    return []


class SetupTest(unittest.TestCase):
    def machine(self, **kw):
        m = Machine(**kw)
        self.addCleanup(m.close)
        return m

    def test_groups_add_what_their_tasks_need(self):
        test_tools = {"googletest", "valgrind", "clang", "clang-format", "openbox",
                      "python3-xlib", "libxtst-dev:i386"}
        cases = [
            ("run", {"g++-multilib", "cmake", "libgl1-mesa-dev:i386", "xvfb"},
             test_tools | {"g++-mingw-w64-i686", "wine"}),
            ("test", test_tools | {"g++-multilib"}, {"g++-mingw-w64-i686", "wine"}),
            ("windows", {"g++-mingw-w64-i686", "zip", "cmake"}, test_tools | {"wine"}),
            ("windows-test", {"wine", "wine32:i386", "g++-mingw-w64-i686", "valgrind"}, set()),
        ]
        for group, has, lacks in cases:
            with self.subTest(group=group):
                run, calls = self.machine(root=True).setup(group)
                self.assertEqual(run.returncode, 0, run.stderr)
                added = installed_packages(calls)
                self.assertEqual(len(added), len(set(added)), "a package named twice")
                self.assertLessEqual(has, set(added))
                self.assertFalse(lacks & set(added))

    def test_no_group_means_run(self):
        _, default = self.machine(root=True).setup()
        _, run = self.machine(root=True).setup("run")
        self.assertEqual(default, run)

    def test_it_says_in_one_line_what_it_adds_before_it_asks_for_root(self):
        run, calls = self.machine(i386=False, installed=["cmake"]).setup("run")
        self.assertEqual(run.returncode, 0, run.stderr)
        line = run.stdout.splitlines()[0]
        self.assertTrue(line.startswith("scripts/setup: adding the i386 architecture"), line)
        self.assertIn("g++-multilib", line)
        self.assertNotIn("cmake", line.split(" and ", 1)[1])
        self.assertTrue(line.endswith("(through sudo)"))
        self.assertEqual(calls[:2], ["sudo", "dpkg --add-architecture i386"])
        self.assertNotIn("cmake", installed_packages(calls))

    def test_without_root_and_without_sudo_it_says_how_to_run_it(self):
        run, calls = self.machine(sudo=False).setup("test")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(calls, [])
        self.assertNotIn("command not found", run.stderr)
        lines = run.stderr.splitlines()
        self.assertIn("needs root to add the i386 architecture", lines[0])
        self.assertIn("valgrind", lines[0])
        self.assertEqual(lines[1], f"  su -c '{SETUP} test'")

    def test_nothing_missing_is_silent_and_asks_for_nothing(self):
        everything = subprocess.run([SETUP, "--list", "run"], capture_output=True, text=True,
                                    check=True).stdout.split()
        self.assertIn("g++-multilib", everything)
        run, calls = self.machine(sudo=False, i386=True, installed=everything).setup("run")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))
        self.assertEqual(calls, [])

    def test_an_unknown_group_is_refused(self):
        run, calls = self.machine(root=True).setup("everything")
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage: scripts/setup", run.stderr)
        self.assertEqual(calls, [])


if __name__ == "__main__":
    unittest.main()
