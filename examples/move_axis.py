#!/usr/bin/env python3
"""Moves axis 1 of card 0 out and back, runs a two-axis line, and reports.

From the top of a checkout, after building it
(cmake -S . -B build/native && cmake --build build/native), on the
simulated card, its virtual time running 20 times as fast as the machine's:

    python3 examples/move_axis.py --library build/native/libkmc2615sim.so --rate 20

With the package installed (pip, or cmake --install beside the libraries)
or KMC2615_LIBRARY set, the library the package finds:

    python3 examples/move_axis.py

On the simulated card --rate makes virtual time run that many times as fast
as the machine's clock. On a real card the axes move: clear their paths.
"""

import argparse
import pathlib
import sys

try:
    import kmc2615
except ImportError:  # run from a checkout, the package not installed
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "bindings" / "python"))
    import kmc2615
from kmc2615 import sim


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", help="the library file (default: as kmc2615.load() finds it)")
    parser.add_argument("--rate", type=float, default=1.0, help="simulated card: clock rate (default 1)")
    args = parser.parse_args()

    try:
        lib = kmc2615.load(args.library)
    except kmc2615.LibraryNotFoundError as e:
        print(f"{parser.prog}: {e}", file=sys.stderr)
        print(
            f"{parser.prog}: in a checkout, name the build's simulator: "
            "--library build/native/libkmc2615sim.so",
            file=sys.stderr,
        )
        return 2
    print(f"library: {lib.path}{' (simulated card)' if lib.simulator else ''}")
    if lib.simulator:
        sim.use_real_clock(args.rate)
    cards = kmc2615.cards()
    if not cards:
        print("no card found")
        return 1
    card = cards[0]
    print(f"{len(cards)} card(s); card 0 at 0x{card.address:04X}")

    x, y = card.axis(1), card.axis(2)
    for axis in (x, y):
        axis.configure(startv=1000, speed=8000, acc=1000)
    x.move(10000).wait(timeout=10)
    print(f"axis 1 at {x.position} (stop reason {x.stop_reason!r})")
    x.move(-10000).wait(timeout=10)
    print(f"axis 1 back at {x.position}")

    card.line((1, 2), (3000, -4000)).wait(timeout=10)
    print(f"line: axis 1 at {x.position}, axis 2 at {y.position}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
