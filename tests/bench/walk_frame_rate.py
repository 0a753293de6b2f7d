"""Frames per second of the Linux viewer on one scene folder as it is and with walking on
(`walk on` in its Scene.txt: the walls and floor under the eye are looked up every frame), on
the same first view, counted from outside as frame_rate.py counts them, in turns.

    walk_frame_rate.py BIN_DIR SCENE_FOLDER [SECONDS] [ROUNDS]

The folder must have no Scene.txt of its own: one is written for the walking turns and removed.
"""

import os
import statistics
import sys

from frame_rate import measure



def main():
    bin_dir, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    settings = os.path.join(folder, "Scene.txt")
    if os.path.exists(settings):
        sys.exit(settings + " exists: give a folder without one")
    rates = {"standard": [], "walking": []}
    try:
        for _ in range(rounds):
            for mode in rates:
                if mode == "walking":
                    with open(settings, "w") as f:
                        f.write("walk on\n")
                rates[mode].append(measure(seconds, with_data=False, bin_dir=bin_dir,
                                           wine=None, args=[folder]))
                if os.path.exists(settings):
                    os.remove(settings)
    finally:
        if os.path.exists(settings):
            os.remove(settings)
    print(f"{'camera':10} {'frames/s (median)':>18}   each turn ({seconds:g} s)")
    for mode, values in rates.items():
        print(f"{mode:10} {statistics.median(values):18.1f}   " +
              " ".join(f"{v:.1f}" for v in values))
    standard, walking = (statistics.median(v) for v in rates.values())
    print(f"walking / standard: {walking / standard:.3f}")


if __name__ == "__main__":
    main()
