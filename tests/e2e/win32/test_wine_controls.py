"""The Windows program's added controls: Page Up and Down, full screen, saving a picture."""

import unittest

import test_controls
from test_controls import FullScreenTest, PageKeysTest  # noqa: F401 (run as they are)


class PictureTest(test_controls.PictureTest):
    @unittest.skip("a folder that the program cannot write: as root the Linux test runs the "
                   "viewer as nobody, and Wine does not run in a prefix that another user owns")
    def test_a_folder_that_cannot_be_written_gives_one_line_and_the_viewer_goes_on(self):
        pass


if __name__ == "__main__":
    unittest.main()
