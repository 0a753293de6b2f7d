"""Walking through one's own model with quor.exe under Wine: the Linux tests as they are."""

import unittest

from test_walk import StandardSceneTest, WalkTest  # noqa: F401 (run as they are)

if __name__ == "__main__":
    unittest.main()
