"""scripts/retried-tests on the output of real CTest runs that repeat a failed test once."""

import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest

RETRIED = os.path.join(os.environ["QUOR_SOURCE_DIR"], "scripts", "retried-tests")

# A test that fails on its first run only (it leaves a mark), one that fails on both, one that
# passes, one that times out on its first run only, and one whose name holds the others'.
PROJECT = textwrap.dedent("""\
    cmake_minimum_required(VERSION 3.25)
    project(retries NONE)
    enable_testing()
    set(mark ${CMAKE_BINARY_DIR}/mark)
    add_test(NAME flaky COMMAND sh -c "[ -f ${mark}-flaky ] || { touch ${mark}-flaky; exit 1; }")
    add_test(NAME broken COMMAND false)
    add_test(NAME steady COMMAND true)
    add_test(NAME slow_once
             COMMAND sh -c "[ -f ${mark}-slow ] || { touch ${mark}-slow; exec sleep 30; }")
    add_test(NAME flaky_steady COMMAND true)
    set_tests_properties(flaky broken steady flaky_steady PROPERTIES TIMEOUT 60)
    set_tests_properties(slow_once PROPERTIES TIMEOUT 1)
    """)


class RetriedTests(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quor-retries-")
        self.addCleanup(shutil.rmtree, self.dir)
        with open(os.path.join(self.dir, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT)
        self.build = os.path.join(self.dir, "build")
        subprocess.run(["cmake", "-S", self.dir, "-B", self.build], check=True,
                       stdout=subprocess.DEVNULL, timeout=60)

    def retried(self, *ctest_options):
        run = subprocess.run(["ctest", "--test-dir", self.build, "--output-on-failure",
                              *ctest_options], capture_output=True, text=True, timeout=60)
        log = os.path.join(self.dir, "output.log")
        with open(log, "w") as f:
            f.write(run.stdout)
        names = subprocess.run([RETRIED, log], capture_output=True, text=True, check=True,
                               timeout=10).stdout.split()
        return run.stdout, names

    def test_names_the_tests_that_passed_only_on_their_second_run(self):
        for jobs in ("1", "4"):
            with self.subTest(jobs=jobs):
                for mark in ("mark-flaky", "mark-slow"):
                    if os.path.exists(os.path.join(self.build, mark)):
                        os.remove(os.path.join(self.build, mark))
                output, names = self.retried("-j" + jobs, "--repeat", "until-pass:2")
                self.assertIn("***Failed", output)
                self.assertIn("***Timeout", output)
                self.assertEqual(names, ["flaky", "slow_once"], output)

    def test_names_none_when_no_test_was_run_again(self):
        output, names = self.retried("-R", "steady")
        self.assertIn("100% tests passed", output)
        self.assertEqual(names, [])


if __name__ == "__main__":
    unittest.main()
