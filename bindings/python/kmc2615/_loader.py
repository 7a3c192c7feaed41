"""Finding the library file.

In order: the path given to load(), else the KMC2615_LIBRARY environment
variable (either one is the only place tried: a library named on purpose
never falls back to another), else the library folder this package was
installed beside by ``cmake --install``, then the platform's usual names
through the system's loader. The simulator comes before the card's
library, so a script that names nothing never moves a machine.
"""

from __future__ import annotations

import os
import sys

from ._raw import RawLibrary
from .constants import VERSION_MAJOR

ENVIRONMENT_VARIABLE = "KMC2615_LIBRARY"

if sys.platform == "win32":
    # The simulator's DLL and the card's have the same name; Python's DLL
    # search (the folder of python.exe, System32, folders added with
    # os.add_dll_directory) finds one. The working directory is not searched.
    PLATFORM_NAMES = ("KMC2615.dll",)
else:
    # The soname major is the library's major version; builds before the
    # libraries carried it had 1.
    PLATFORM_NAMES = tuple(
        f"lib{name}.so.{major}" for name in ("kmc2615sim", "kmc2615") for major in (VERSION_MAJOR, 1)
    )


class LibraryNotFoundError(OSError):
    """No library could be loaded; ``tried`` lists each place and why."""

    def __init__(self, tried: list[tuple[str, str]]):
        self.tried = tried
        lines = "\n".join(f"  {place}: {reason}" for place, reason in tried)
        hint = f"Pass the file to kmc2615.load(path) or set {ENVIRONMENT_VARIABLE}."
        if sys.platform == "win32" and sys.maxsize > 2**32:
            hint += " KMC2615.dll is a 32-bit DLL: it loads only into a 32-bit Python."
        super().__init__(f"the KMC2615 library could not be loaded; tried:\n{lines}\n{hint}")


def _installed() -> list[str]:
    """The library files recorded when cmake --install put this package there."""
    try:
        from . import _installed  # written by the install step only
    except ImportError:
        return []
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.normpath(os.path.join(here, _installed.LIBRARY_DIR))
    return [os.path.join(folder, name) for name in _installed.LIBRARY_NAMES]


def _absolute(file: str) -> str:
    """A file named with a folder, relative ones included, as an absolute
    path: the library's path then names the same file after a change of
    the working directory, and in a child process started elsewhere. A
    bare name is left to the system's loader."""
    if os.sep in file or (os.altsep and os.altsep in file):
        return os.path.abspath(file)
    return file


def candidates(path: str | os.PathLike | None = None) -> list[tuple[str, str]]:
    """(how it was chosen, file) for each place load() tries, in order."""
    if path is not None:
        return [("the path given", _absolute(os.fspath(path)))]
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        return [(ENVIRONMENT_VARIABLE, _absolute(named))]
    places = [("installed beside the package", file) for file in _installed()]
    places += [("the system's library search", n) for n in PLATFORM_NAMES]
    return places


def open_library(path: str | os.PathLike | None = None) -> RawLibrary:
    """The first library of candidates(path) that loads."""
    tried = []
    for how, file in candidates(path):
        try:
            return RawLibrary(file)
        except OSError as e:
            tried.append((f"{file} ({how})", str(e) or type(e).__name__))
    raise LibraryNotFoundError(tried)
