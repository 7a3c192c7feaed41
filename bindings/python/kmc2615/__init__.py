"""The KMC2615 motion-control card from Python: the host library through
ctypes, on a real card or on the simulated one.

    import kmc2615
    x = kmc2615.card(0).axis(1).configure(startv=1000, speed=8000, acc=1000)
    x.move(10000).wait()

The library's functions are here under their C names, on the default
library (loaded on first use, see load()), returning what C delivers
through pointers and raising KmcError when the library refuses a call:
``kmc2615.get_command_pos(0, 1) -> int``. ``kmc2615.library().raw`` holds
the same functions in their C form; ``kmc2615.sim`` drives the simulated
card; ``kmc2615.constants`` names the values of arguments and results.
"""

from __future__ import annotations

from . import constants
from ._api import Axis, Card, KmcError, Library, card, cards, flat, library, load
from ._loader import ENVIRONMENT_VARIABLE, LibraryNotFoundError
from ._table import LIBRARY_FUNCTIONS

__version__ = f"{constants.VERSION_MAJOR}.{constants.VERSION_MINOR}"

# The constants and the library's functions, by name.
globals().update({name: getattr(constants, name) for name in constants.__all__})
globals().update({fn.name: flat(fn.name) for fn in LIBRARY_FUNCTIONS})

__all__ = [
    "Axis",
    "Card",
    "ENVIRONMENT_VARIABLE",
    "KmcError",
    "Library",
    "LibraryNotFoundError",
    "card",
    "cards",
    "constants",
    "library",
    "load",
    *(f.name for f in LIBRARY_FUNCTIONS),
    *constants.__all__,
]
