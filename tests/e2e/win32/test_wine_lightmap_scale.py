"""Scene.txt's lightmap_scale read by quor.exe under Wine: the same room and scene folders."""

import unittest

from test_lightmap_scale import LightmapScaleTest  # noqa: F401 (run as it is)

if __name__ == "__main__":
    unittest.main()
