"""quor.exe's data files under Wine, opened through the C runtime of Windows: a link to nowhere
is read as missing and makes no file."""

import unittest

from test_scene_data import DataFileLinkTest  # noqa: F401 (run as it is)

if __name__ == "__main__":
    unittest.main()
