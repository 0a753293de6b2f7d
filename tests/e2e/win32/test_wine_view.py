"""The scene as a person sees it in the Windows program: the first frame, walking, the menu."""

import unittest

from test_view import FirstFrameTest, MenuTest, WalkTest  # noqa: F401 (run as they are)

if __name__ == "__main__":
    unittest.main()
