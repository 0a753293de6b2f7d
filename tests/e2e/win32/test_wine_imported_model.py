"""A model imported by the build machine's baker, opened with quor.exe DIR under Wine."""

import unittest

from test_imported_model import ImportedModelTest  # noqa: F401 (run as it is)

if __name__ == "__main__":
    unittest.main()
