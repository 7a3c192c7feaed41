"""The Pythonic layer: the library's functions returning their values,
raising KmcError for a refused call, and Card and Axis objects.

Every function of the table becomes a method of Library with the same name
and the arguments that are not pointers, in the C order (keywords by their
C names). What the C function delivers through its pointers is returned:
one value, or a tuple in the C order. The result code is checked: a call
the library refuses raises KmcError instead of returning it.
"""

from __future__ import annotations

import ctypes
import functools
import inspect
import operator
import os
import threading
import time

from . import _loader
from ._raw import pointee
from ._table import BUFFER_LENGTHS, FUNCTIONS, Function
from .constants import AXIS_COUNT, HomeError, Status, StopData, StopMode

# Functions whose result is the value itself, not a status.
_RESULT_IS_VALUE = {"kmc2615_initial", "read_bit", "get_out", "kmcsim_add_card", "kmcsim_trace_dropped"}
# Functions that report a bad argument as -1 instead of 1.
_IO = {"read_bit", "write_bit", "get_out"}
# Outputs given as flags.
_OUTPUT_TYPES = {"get_status": Status, "get_stopdata": StopData, "get_home_error": HomeError}
_BIT_RANGES = {"read_bit": 34, "write_bit": 31, "get_out": 31}
INT32_MIN, INT32_MAX = -(1 << 31), (1 << 31) - 1


class KmcError(Exception):
    """A call that the library refused.

    ``function`` is the C name, ``arguments`` the arguments by name, as
    passed, ``result`` the C result, ``reason`` what it means.
    """

    def __init__(self, function: str, arguments: dict, result: int, reason: str):
        self.function = function
        self.arguments = dict(arguments)
        self.result = result
        self.reason = reason
        shown = ", ".join(f"{k}={_show(v)}" for k, v in self.arguments.items())
        super().__init__(f"{function}({shown}) was refused (result {result}): {reason}")


def _show(value) -> str:
    return str(int(value)) if isinstance(value, int) else repr(value)


def _integer(function: str, name: str, value) -> int:
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{function}(): argument {name!r} must be an integer, not {type(value).__name__}") from None


def _refused(name: str, result: int) -> bool:
    if name in ("GetPortVal", "SetPortVal", "kmcsim_trace_dropped"):
        return False  # they report no failure
    if name in ("kmc2615_initial", "kmcsim_add_card", "kmcsim_trace_read"):
        return result < 0
    if name in _IO:
        return result == -1
    return result != 0


class MachineClock:
    """Time as the machine keeps it: polling sleeps."""

    now = staticmethod(time.monotonic)
    sleep = staticmethod(time.sleep)


class Library:
    """One loaded library (the simulator's or the card's).

    ``Library(path)`` loads the file named, or searches as kmc2615.load()
    does. ``raw`` is its raw layer; ``card_count`` what the last
    kmc2615_initial through this object returned; ``clock`` the time that
    Axis.wait() polls on (the simulated card's own on the simulator, once
    the kmc2615.sim functions have set its clock).
    """

    def __init__(self, path: str | os.PathLike | None = None):
        self.raw = _loader.open_library(path)
        self.path = self.raw.path
        self.card_count: int | None = None
        self.clock = MachineClock()

    @property
    def simulator(self) -> bool:
        """True for a simulator build."""
        return self.raw.simulator

    def cards(self) -> list[Card]:
        """The cards, after kmc2615_initial (called once, the first time)."""
        if self.card_count is None:
            self.kmc2615_initial()
        return [Card(n, self) for n in range(self.card_count)]

    def card(self, number: int = 0) -> Card:
        """One card of cards()."""
        cards = self.cards()
        n = operator.index(number)
        if not 0 <= n < len(cards):
            raise IndexError(f"card {n}: kmc2615_initial found {len(cards)} card(s)")
        return cards[n]

    def _reason(self, fn: Function, arguments: dict, result: int) -> str:
        if fn.name == "kmc2615_initial":
            return {-1: "port access could not be enabled", -2: "a card reports an I/O base of 0"}.get(
                result, "an unknown failure"
            )
        if fn.simulator:
            return (
                "a bad argument for the simulator: an unknown card, axis or input, a negative "
                "or past time, a clock rate <= 0, or a place already taken"
            )
        hints = []
        card = arguments.get("card")
        if card is not None:
            if self.card_count is None:
                hints.append("kmc2615_initial has not been called through this package")
            elif not 0 <= card < self.card_count:
                hints.append(f"card {card} is not one of the {self.card_count} card(s) kmc2615_initial found")
        for name, value in arguments.items():
            if "axis" in name and not 1 <= value <= AXIS_COUNT:
                hints.append(f"{name} {value} is outside 1..{AXIS_COUNT}")
        top = _BIT_RANGES.get(fn.name)
        if top is not None and not 0 <= arguments["bit"] <= top:
            hints.append(f"bit {arguments['bit']} is outside 0..{top}")
        if not hints:
            hints.append("an argument the function rejects (see kmc2615.h)")
        kind = "an invalid card or bit number" if fn.name in _IO else "an invalid argument"
        return f"{kind}: " + "; ".join(hints)

    def __repr__(self):
        return f"<kmc2615.Library {self.path!r}{' (simulator)' if self.simulator else ''}>"


def _method(fn: Function):
    buffer = BUFFER_LENGTHS.get(fn.name)  # (buffer, its length): the method makes the buffer
    outputs = [p for p in fn.outputs if buffer is None or p.name != buffer[0]]
    inputs = [p for p in fn.params if not p.is_pointer]
    names = [p.name for p in inputs]
    signature = inspect.Signature(
        [inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)]
        + [inspect.Parameter(n, inspect.Parameter.POSITIONAL_OR_KEYWORD) for n in names]
    )
    flags = _OUTPUT_TYPES.get(fn.name)
    if buffer is not None:
        element = pointee(next(p for p in fn.params if p.name == buffer[0]))

    def method(self, *args, **kwargs):
        if not kwargs and len(args) == len(names):
            arguments = dict(zip(names, args))
        else:
            try:
                arguments = signature.bind(self, *args, **kwargs).arguments
            except TypeError as e:
                raise TypeError(f"{fn.name}(): {e}") from None
            del arguments["self"]
        values = dict(arguments)
        if fn.name == "write_bit":
            # 0 or 1 is what is stored, so that get_out's -1 always means a refusal.
            values["value"] = 1 if _integer(fn.name, "value", values["value"]) else 0
        for p in outputs:
            values[p.name] = pointee(p)()
        if buffer is not None:
            length = _integer(fn.name, buffer[1], values[buffer[1]])
            if not 1 <= length <= INT32_MAX:
                raise ValueError(f"{fn.name}(): {buffer[1]} must be in 1..{INT32_MAX}, not {length}")
            values[buffer[0]] = (element * length)()
        result = getattr(self.raw, fn.name)(*(values[p.name] for p in fn.params))
        if _refused(fn.name, result):
            raise KmcError(fn.name, arguments, result, self._reason(fn, arguments, result))
        if fn.name == "kmc2615_initial":
            self.card_count = result
        if buffer is not None:
            return list(values[buffer[0]][:result])
        if fn.name in _RESULT_IS_VALUE:
            return result
        delivered = [values[p.name] for p in outputs]
        delivered = [d if isinstance(d, ctypes.Structure) else d.value for d in delivered]
        if flags is not None:
            delivered = [flags(v) for v in delivered]
        if not delivered:
            return None
        return delivered[0] if len(delivered) == 1 else tuple(delivered)

    method.__name__ = method.__qualname__ = fn.name
    method.__signature__ = signature
    returns = ", ".join(p.name for p in outputs) or ("the result" if fn.name in _RESULT_IS_VALUE else "None")
    method.__doc__ = (
        f"{fn.name}({', '.join(p.name for p in inputs)}) -> {returns}\n\n"
        f"C: {fn.declaration}\nRaises KmcError when the library refuses the call."
    )
    return method


for _fn in FUNCTIONS.values():
    setattr(Library, _fn.name, _method(_fn))


# ---- The default library ---------------------------------------------------

_default: Library | None = None
_default_lock = threading.Lock()


def load(path: str | os.PathLike | None = None) -> Library:
    """Loads a library and makes it the one the flat functions use.

    Without a path: the KMC2615_LIBRARY environment variable, else the
    library installed beside this package, else the simulator's library,
    then the card's (PLATFORM_NAMES of _loader). LibraryNotFoundError lists
    every place tried.
    """
    global _default
    lib = Library(path)
    with _default_lock:
        _default = lib
    return lib


def library() -> Library:
    """The library the flat functions use, loaded on first use."""
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default


def cards() -> list[Card]:
    """The cards of the default library (kmc2615_initial the first time)."""
    return library().cards()


def card(number: int = 0) -> Card:
    """One card of the default library (kmc2615_initial the first time)."""
    return library().card(number)


def flat(name: str):
    """The module-level function of a library function: on the default library."""
    method = getattr(Library, name)

    @functools.wraps(method)
    def call(*args, **kwargs):
        return method(library(), *args, **kwargs)

    params = list(inspect.signature(method).parameters.values())[1:]
    call.__signature__ = inspect.Signature(params)
    return call


# ---- Cards and axes --------------------------------------------------------


def _forward(obj, name: str, leading: tuple[str, ...], values: tuple[int, ...]):
    fn = FUNCTIONS.get(name)
    if fn is None or fn.simulator or tuple(p.name for p in fn.params[: len(leading)]) != leading:
        raise AttributeError(f"{type(obj).__name__} object has no attribute {name!r}")
    return functools.partial(getattr(obj.library, name), *values)


class Card:
    """One card: its axes, digital I/O and interpolation.

    Every library function whose first argument is the card is also a method
    without it (``card.inp_dec_enable()``, ``card.read_bit(3)``).
    """

    def __init__(self, number: int = 0, lib: Library | None = None):
        self.number = operator.index(number)
        self.library = lib if lib is not None else library()

    def axis(self, number: int) -> Axis:
        return Axis(self, number)

    @property
    def axes(self) -> tuple[Axis, ...]:
        return tuple(Axis(self, n) for n in range(1, AXIS_COUNT + 1))

    def __getitem__(self, number: int) -> Axis:
        return self.axis(number)

    def __getattr__(self, name):
        return _forward(self, name, ("card",), (self.number,))

    @property
    def address(self) -> int:
        """The card's I/O base port."""
        return self.library.get_address(self.number)

    def read_bit(self, bit: int) -> bool:
        """Input number bit (0..34)."""
        return bool(self.library.read_bit(self.number, bit))

    def write_bit(self, bit: int, on) -> None:
        """Sets (on true) or clears output number bit (0..31)."""
        self.library.write_bit(self.number, bit, 1 if on else 0)

    def get_out(self, bit: int) -> bool:
        """The level last written to output number bit."""
        return bool(self.library.get_out(self.number, bit))

    def line(self, axes, ends) -> Card:
        """Starts a two- or three-axis line to end points relative to the start."""
        axes, ends = [_axis_number(a) for a in axes], list(ends)
        if len(axes) != len(ends) or len(axes) not in (2, 3):
            raise ValueError("a line takes two or three axes and as many end points")
        move = self.library.inp_move2 if len(axes) == 2 else self.library.inp_move3
        move(self.number, *axes, *ends)
        return self

    def arc(self, axes, end, center, clockwise: bool = True) -> Card:
        """Starts an arc of two axes to end around center, both relative to the start."""
        a1, a2 = (_axis_number(a) for a in axes)
        start = self.library.inp_cw_arc if clockwise else self.library.inp_ccw_arc
        start(self.number, a1, a2, *end, *center)
        return self

    @property
    def interpolating(self) -> bool:
        return bool(self.library.get_inp_status(self.number))

    @property
    def driving(self) -> bool:
        """True while any axis drives."""
        return any(a.driving for a in self.axes)

    def stop(self, decelerate: bool = True) -> None:
        """Stops all four axes."""
        self.library.stop_all(self.number, StopMode.DECEL if decelerate else StopMode.SUDDEN)

    def wait(self, timeout: float | None = None, poll: float = 0.001) -> None:
        """Waits until no axis drives; TimeoutError after timeout seconds."""
        _wait_until(self.library.clock, lambda: not self.driving, timeout, poll, f"card {self.number}")

    def __repr__(self):
        return f"<kmc2615.Card {self.number}>"


def _axis_number(a) -> int:
    return a.number if isinstance(a, Axis) else operator.index(a)


def _wait_until(clock, done, timeout, poll, what):
    if poll <= 0:
        raise ValueError("poll must be a positive number of seconds")
    deadline = None if timeout is None else clock.now() + timeout
    while not done():
        if deadline is not None and clock.now() >= deadline:
            raise TimeoutError(f"{what} still driving after {timeout} s")
        clock.sleep(poll)


class Axis:
    """One axis of a card.

    Every library function whose first arguments are the card and the axis
    is also a method without them (``axis.set_limit_mode(0, 1)``,
    ``axis.get_actual_pos()``).
    """

    def __init__(self, card: Card, number: int):
        n = operator.index(number)
        if not 1 <= n <= AXIS_COUNT:
            raise ValueError(f"axis {n} is outside 1..{AXIS_COUNT}")
        self.card = card
        self.number = n

    @property
    def library(self) -> Library:
        return self.card.library

    def __getattr__(self, name):
        return _forward(self, name, ("card", "axis"), (self.card.number, self.number))

    def configure(self, *, range=None, startv=None, speed=None, acc=None, dec=None, acac=None) -> Axis:
        """Sets the motion parameters given (each clamped by the library)."""
        lib, c, a = self.library, self.card.number, self.number
        for value, setter in (
            (range, lib.set_range),
            (acac, lib.set_acac),
            (acc, lib.set_acc),
            (dec, lib.set_dec),
            (startv, lib.set_startv),
            (speed, lib.set_speed),
        ):
            if value is not None:
                setter(c, a, value)
        return self

    def move(self, pulses: int) -> Axis:
        """Starts a drive of pulses (signed) from where the axis is."""
        self.library.pmove(self.card.number, self.number, pulses)
        return self

    def move_to(self, position: int) -> Axis:
        """Starts a drive to a command position (at most 2**31 - 1 pulses away)."""
        target = _integer("move_to", "position", position)
        distance = target - self.position
        if not INT32_MIN <= distance <= INT32_MAX:
            raise OverflowError(f"move_to(): {target} is {distance} pulses away, more than one drive can go")
        return self.move(distance)

    def jog(self, direction: int = 0) -> Axis:
        """Starts a drive until stopped: plus for 0 (Direction.PLUS), else minus."""
        self.library.continue_move(self.card.number, self.number, direction)
        return self

    def stop(self, decelerate: bool = True) -> None:
        if decelerate:
            self.library.dec_stop(self.card.number, self.number)
        else:
            self.library.sudden_stop(self.card.number, self.number)

    def wait(self, timeout: float | None = None, poll: float = 0.001) -> StopData:
        """Waits until the axis stops; returns stop_reason. TimeoutError after timeout seconds."""
        _wait_until(self.library.clock, lambda: not self.driving, timeout, poll, repr(self))
        return self.stop_reason

    @property
    def driving(self) -> bool:
        """True while the axis drives (homing and interpolation included)."""
        return bool(self.library.get_home_status(self.card.number, self.number)[0])

    @property
    def position(self) -> int:
        """The command position; setting it loads the counter."""
        return self.library.get_command_pos(self.card.number, self.number)

    @position.setter
    def position(self, value: int) -> None:
        self.library.set_command_pos(self.card.number, self.number, value)

    @property
    def actual_position(self) -> int:
        """The actual (encoder) position; setting it loads the counter."""
        return self.library.get_actual_pos(self.card.number, self.number)

    @actual_position.setter
    def actual_position(self, value: int) -> None:
        self.library.set_actual_pos(self.card.number, self.number, value)

    @property
    def speed(self) -> int:
        """The current speed in the card's units."""
        return self.library.get_speed(self.card.number, self.number)

    @property
    def status(self) -> Status:
        """The status byte while driving, Status.IDLE (0) otherwise."""
        return self.library.get_status(self.card.number, self.number)

    @property
    def stop_reason(self) -> StopData:
        """Why the last drive ended (end causes and soft-limit states)."""
        return self.library.get_stopdata(self.card.number, self.number)

    @property
    def home_error(self) -> HomeError:
        return self.library.get_home_error(self.card.number, self.number)

    def __repr__(self):
        return f"<kmc2615.Axis {self.number} of card {self.card.number}>"
