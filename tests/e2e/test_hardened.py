"""The viewer where the system refuses executable memory, as hardened systems do: it says once
what was refused and keeps running."""

import os
import unittest

from viewer import Viewer, ViewerTestCase, wait_for

UNBOUND = "quor: the entry table's code could not be made writable; 203 entries stay unbound"
NO_THUNKS = ("quor: the system refused executable memory for the call thunks (Permission "
             "denied); calls through them are skipped")


class RefusedMemoryTest(ViewerTestCase):
    def run_refused(self, policy, expected):
        launcher = [os.environ["QUOR_REFUSED_MEMORY"], policy]
        with Viewer(launcher=launcher) as v:
            said = lambda: [line for line in v.stderr_lines() if line.startswith("quor: ")]
            # The first frame binds the entry table; frames go on after it.
            wait_for(lambda: said() == expected, what="what was refused, said once")
            before = v.screenshot()
            v.hold(["w"], 0.5)
            wait_for(lambda: v.screenshot().difference(before) > 0, what="frames after it")
            self.assertIsNone(v.proc.poll(), "still running")
            v.key_down("Escape")
            self.assertEqual(v.exit_status(), 0)
            self.assertEqual(said(), expected, "said once, not every frame")

    def test_without_writable_executable_memory_the_thunks_still_run(self):
        self.run_refused("no-writable-executable", [UNBOUND])

    def test_without_executable_shared_memory_the_thunks_are_skipped(self):
        self.run_refused("no-shared-executable", [NO_THUNKS, UNBOUND])


if __name__ == "__main__":
    unittest.main()
