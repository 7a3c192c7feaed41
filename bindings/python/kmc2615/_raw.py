"""The raw layer: every export of a loaded library as a ctypes function.

Each export gets argtypes and restype from the table and the calling
convention the header gives it: on 32-bit Windows stdcall (WinDLL) for all
but kmc2615_initial and kmc2615_end, which are cdecl (CDLL); one convention
everywhere else. A raw function takes its arguments in the C order and
returns the C result; values come back through the ctypes objects passed
for the pointers, as in C. Before the call each argument is checked
against its C type, so that a float, an out-of-range integer, a None or a
buffer too small for the function raises TypeError, OverflowError or
ValueError instead of being truncated by ctypes or written through.
"""

from __future__ import annotations

import ctypes
import functools
import inspect
import numbers
import operator
import sys

from ._table import BUFFER_LENGTHS, FUNCTIONS, Function, Param

#: Windows: the DLL's export names.
WINDOWS = sys.platform == "win32"
#: True where the library is stdcall: 32-bit Windows.
STDCALL = WINDOWS and ctypes.sizeof(ctypes.c_void_p) == 4


class kmcsim_access(ctypes.Structure):  # noqa: N801 - the C name
    """One port access as the simulated bus saw it."""

    _fields_ = [
        ("time", ctypes.c_double),
        ("value", ctypes.c_uint32),
        ("port", ctypes.c_uint16),
        ("width", ctypes.c_uint8),
        ("write", ctypes.c_uint8),
    ]


class kmcsim_axis(ctypes.Structure):  # noqa: N801 - the C name
    """One axis as the simulated card holds it."""

    _fields_ = [
        ("command_pos", ctypes.c_int32),
        ("actual_pos", ctypes.c_int32),
        ("speed", ctypes.c_double),
        ("driving", ctypes.c_int32),
        ("rr1", ctypes.c_int32),
        ("rr2", ctypes.c_int32),
    ]


#: ctypes type of each C type name of the table.
CTYPES = {
    "int32_t": ctypes.c_int32,
    "uint32_t": ctypes.c_uint32,
    "uint16_t": ctypes.c_uint16,
    "uint8_t": ctypes.c_uint8,
    "int": ctypes.c_int,
    "double": ctypes.c_double,
    "kmcsim_access": kmcsim_access,
    "kmcsim_axis": kmcsim_axis,
}


def pointee(param: Param) -> type:
    """The ctypes type a pointer parameter points to."""
    return CTYPES[param.ctype.rstrip("*")]


def ctype_of(c_name: str) -> type:
    """The ctypes type (a POINTER type for pointers) of a table type name."""
    if c_name.endswith("*"):
        return ctypes.POINTER(CTYPES[c_name[:-1]])
    return CTYPES[c_name]


def _integer_range(t: type) -> tuple[int, int]:
    bits = 8 * ctypes.sizeof(t)
    if t(-1).value < 0:
        return -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    return 0, (1 << bits) - 1


# Handles of the libraries in which kmc2615_initial has enabled port access.
_PORT_ACCESS: set[int] = set()

_BYREF = type(ctypes.byref(ctypes.c_int()))


def _converter(fn: Function, p: Param):
    """A function that checks one argument and gives (ctypes argument, capacity)."""
    where = f"{fn.name}(): argument {p.name!r}"
    if p.is_pointer:
        target = pointee(p)

        def convert_pointer(value):
            if isinstance(value, target):
                return ctypes.byref(value), 1
            if isinstance(value, ctypes.Array) and value._type_ is target:
                if len(value) == 0:
                    raise ValueError(f"{where} is an empty array")
                return value, len(value)
            if isinstance(value, _BYREF) and isinstance(getattr(value, "_obj", None), target):
                return value, 1
            if isinstance(value, ctypes._Pointer) and value._type_ is target:
                if not value:
                    raise TypeError(f"{where} is a NULL pointer")
                return value, None
            raise TypeError(
                f"{where} must be a ctypes.{target.__name__} (or an array of them) "
                f"for the library to write into, not {type(value).__name__}"
            )

        return convert_pointer
    t = CTYPES[p.ctype]
    if t is ctypes.c_double:

        def convert_double(value):
            if isinstance(value, ctypes._SimpleCData):  # c_double(0.1), as ctypes takes it
                value = value.value
            if not isinstance(value, numbers.Real):
                raise TypeError(f"{where} must be a number, not {type(value).__name__}")
            try:
                return float(value), None
            except OverflowError:
                raise OverflowError(f"{where} = {value} is too large for a double") from None

        return convert_double
    lo, hi = _integer_range(t)

    def convert_integer(value):
        if isinstance(value, ctypes._SimpleCData):  # c_int32(5), as ctypes takes it
            value = value.value
        try:
            v = operator.index(value)
        except TypeError:
            raise TypeError(
                f"{where} must be an integer, not {type(value).__name__}"
            ) from None
        if not lo <= v <= hi:
            raise OverflowError(f"{where} = {v} is outside {p.ctype} ({lo}..{hi})")
        return v, None

    return convert_integer


def _checked(fn: Function, cfunc):
    """The raw function: checks every argument, then calls the export."""
    converters = [_converter(fn, p) for p in fn.params]
    names = [p.name for p in fn.params]
    buffer = BUFFER_LENGTHS.get(fn.name)
    if buffer is not None:
        buffer_at, length_at = names.index(buffer[0]), names.index(buffer[1])

    def call(*args):
        if len(args) != len(converters):
            raise TypeError(
                f"{fn.name}() takes {len(converters)} argument(s) "
                f"({', '.join(names)}), {len(args)} given"
            )
        converted = [convert(a) for convert, a in zip(converters, args)]
        if buffer is not None:
            capacity, length = converted[buffer_at][1], converted[length_at][0]
            if capacity is None:
                raise TypeError(
                    f"{fn.name}(): argument {buffer[0]!r} must be a ctypes array, "
                    f"so that {buffer[1]!r} can be checked against its length"
                )
            if length > capacity:
                raise ValueError(
                    f"{fn.name}(): argument {buffer[1]!r} = {length} exceeds the "
                    f"{capacity} element(s) of {buffer[0]!r}"
                )
        return cfunc(*(c for c, _ in converted))

    call.__name__ = call.__qualname__ = fn.name
    call.__signature__ = inspect.Signature(
        [inspect.Parameter(n, inspect.Parameter.POSITIONAL_ONLY) for n in names]
    )
    call.__doc__ = fn.declaration
    call.cfunc = cfunc  # the ctypes function itself, unchecked
    call.argtypes, call.restype = cfunc.argtypes, cfunc.restype
    call.function = fn
    return call


class RawLibrary:
    """The exports of one loaded library, as checked ctypes functions.

    The attributes are the C names (``raw.pmove(0, 1, 1000)``); the
    simulator's functions (``kmcsim_*``) are present only when the library
    is a simulator build (``raw.simulator``).
    """

    def __init__(self, path: str):
        self.path = path
        cdll = ctypes.CDLL(path)
        stdcall = ctypes.WinDLL(path) if STDCALL else cdll
        self._functions = {}
        for fn in FUNCTIONS.values():
            dll = cdll if fn.cdecl else stdcall
            symbol = fn.export if WINDOWS else fn.name
            try:
                cfunc = dll[symbol]
            except AttributeError:
                if fn.simulator:
                    continue
                raise OSError(f"{path} does not export {symbol}: not a KMC2615 library") from None
            cfunc.restype = ctype_of(fn.restype)
            cfunc.argtypes = [ctype_of(p.ctype) for p in fn.params]
            self._functions[fn.name] = _checked(fn, cfunc)
        self.simulator = "kmcsim_reset" in self._functions
        # The card's Windows library reaches ports with the processor's port
        # instructions, which fault, ending the process, until kmc2615_initial
        # has enabled port access: the primitives wait for it.
        self.needs_port_access = WINDOWS and not self.simulator
        self._handle = cdll._handle
        self._guard_port_access()

    def _guard_port_access(self):
        initial = self._functions["kmc2615_initial"]

        def kmc2615_initial():
            result = initial()
            if result != -1:  # -1: no port access; -2 comes after the scan
                _PORT_ACCESS.add(self._handle)
            return result

        self._functions["kmc2615_initial"] = functools.update_wrapper(kmc2615_initial, initial)
        for name in ("GetPortVal", "SetPortVal"):
            self._functions[name] = functools.update_wrapper(self._port_primitive(name), self._functions[name])

    def _port_primitive(self, name):
        primitive = self._functions[name]

        def call(*args):
            if self.needs_port_access and self._handle not in _PORT_ACCESS:
                raise PermissionError(
                    f"{name}(): port access is not enabled in this process; kmc2615_initial "
                    "must succeed first (a port instruction now would end the process)"
                )
            return primitive(*args)

        return call

    def __getattr__(self, name):
        try:
            return self.__dict__["_functions"][name]
        except KeyError:
            if name in FUNCTIONS:
                raise AttributeError(
                    f"{name} is exported only by the simulator build; "
                    f"{self.__dict__.get('path')} is not one"
                ) from None
            raise AttributeError(f"the library has no function {name!r}") from None

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self._functions))

    def __repr__(self):
        return f"<RawLibrary {self.path!r}{' (simulator)' if self.simulator else ''}>"
