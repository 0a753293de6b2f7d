"""quor.exe DIR: a scene folder of its own with its Textures.txt and its log, under Wine."""

import unittest

from test_scene_folder import SceneFolderTest  # noqa: F401 (run as they are)

if __name__ == "__main__":
    unittest.main()
