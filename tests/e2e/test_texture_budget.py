"""A scene folder that names one large texture many times: the textures stay within their
memory budget, the window draws frames soon, and the log says what was left out."""

import os
import time
import unittest

from viewer import Viewer, ViewerTestCase, program_path, wait_for, wait_for_still

# 4096 x 4096 at 32 bits: 64 MiB of pixels, of which the base textures' 256 MiB hold four.
SIDE = 4096
BUDGET_LINE = ("LoadTextureTGA({}): its 64 MB of pixels (4096 x 4096 x 4) do not fit in the "
               "textures' memory budget of 256 MB (0 MB left); it is not loaded")


def make_large_texture(v):
    header = bytes([0, 0, 2] + [0] * 9) + SIDE.to_bytes(2, "little") * 2 + bytes([32, 0])
    with open(os.path.join(v.folder, "big.tga"), "wb") as f:
        f.write(header)
        f.truncate(len(header) + SIDE * SIDE * 4)  # sparse: black pixels


class TextureBudgetTest(ViewerTestCase):
    def test_one_large_texture_named_256_times_is_loaded_four_times(self):
        started = time.monotonic()
        with Viewer(files={"Textures.txt": b"big.tga\n" * 256},
                    before_start=make_large_texture) as v:
            wait_for_still(v, timeout=60)
            print(f"first still frame after {time.monotonic() - started:.1f} s")
            lines = v.log_lines()
            refused = BUDGET_LINE.format(program_path(v.folder, "big.tga"))
            self.assertEqual(lines, [refused] * 252)
            self.assertEqual(v.quit_with_escape(), 0)


if __name__ == "__main__":
    unittest.main()
