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
import difflib
import functools
import inspect
import math
import numbers
import operator
import os
import threading
import time

from . import _loader
from ._raw import pointee
from ._table import BUFFER_LENGTHS, FUNCTIONS, Function
from . import constants
from .constants import AXIS_COUNT, HomeError, Status, StopData, StopMode

# Functions whose result is the value itself, not a status.
_RESULT_IS_VALUE = {"kmc2615_initial", "read_bit", "get_out", "kmcsim_add_card", "kmcsim_trace_dropped"}
# Functions whose result is a level, 0 or 1: returned as a bool.
_RESULT_IS_LEVEL = {"read_bit", "get_out"}
# Functions that report a bad argument as -1 instead of 1.
_IO = {"read_bit", "write_bit", "get_out"}
# Outputs given as flags.
_OUTPUT_TYPES = {"get_status": Status, "get_stopdata": StopData, "get_home_error": HomeError}
_BIT_RANGES = {"read_bit": 34, "write_bit": 31, "get_out": 31}
# The simulator functions after which wait() polls on another clock.
_CLOCK_FUNCTIONS = {"kmcsim_reset", "kmcsim_use_manual_clock", "kmcsim_use_real_clock"}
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

    description = "the machine's monotonic clock"
    now = staticmethod(time.monotonic)
    sleep = staticmethod(time.sleep)


def _bind(name: str, names: list[str], args: tuple, kwargs: dict) -> dict:
    """The arguments of a call by name, in the C order; TypeError naming
    the argument that is unknown, given twice or missing."""
    for key in kwargs:
        if key not in names:
            close = difflib.get_close_matches(key, names, n=1)
            hint = f" (did you mean {close[0]!r}?)" if close else ""
            raise TypeError(
                f"{name}() got an unexpected keyword argument {key!r}{hint}; "
                f"its arguments are ({', '.join(names)})"
            )
    if len(args) > len(names):
        raise TypeError(f"{name}() takes {len(names)} argument(s) ({', '.join(names)}) but {len(args)} were given")
    arguments = dict(zip(names, args))
    for key, value in kwargs.items():
        if key in arguments:
            raise TypeError(f"{name}() got multiple values for argument {key!r}")
        arguments[key] = value
    missing = [n for n in names if n not in arguments]
    if missing:
        raise TypeError(
            f"{name}() missing {len(missing)} required argument(s): {', '.join(map(repr, missing))}; "
            f"its arguments are ({', '.join(names)})"
        )
    return {n: arguments[n] for n in names}


def _range_of(cls) -> tuple[int, int]:
    values = [int(m) for m in cls]
    return min(values), max(values)


def _argument_hints(fn: Function, arguments: dict) -> list[str]:
    """The arguments other than the card that a refused call has wrong: the
    axis numbers, the axes of one call, the bit numbers, the codes and
    counts that the functions check."""
    hints = []
    axes = [(n, v) for n, v in arguments.items() if "axis" in n]
    if fn.name != "manual_disable":  # takes any axis number
        hints += [f"{n} {v} is outside 1..{AXIS_COUNT}" for n, v in axes if not 1 <= v <= AXIS_COUNT]
    seen: dict[int, str] = {}
    for n, v in axes:
        if v in seen and 1 <= v <= AXIS_COUNT:
            hints.append(f"{seen[v]} and {n} are both axis {v}: the axes of one call must all differ")
        seen.setdefault(v, n)
    top = _BIT_RANGES.get(fn.name)
    if top is not None and not 0 <= arguments["bit"] <= top:
        hints.append(f"bit {arguments['bit']} is outside 0..{top}")
    if fn.name == "set_input_filter":
        lo, hi = _range_of(constants.FilterGroup)
        if not lo <= arguments["group"] <= hi:
            hints.append(f"group {arguments['group']} is outside {lo}..{hi} (FilterGroup)")
    if fn.name == "set_filter_time":
        lo, hi = _range_of(constants.FilterTime)
        if not lo <= arguments["time"] <= hi:
            hints.append(f"time {arguments['time']} is outside {lo}..{hi} (FilterTime)")
    if fn.name == "set_dec_pos" and arguments["value"] < 0:
        hints.append(f"value {arguments['value']} is negative: the pulses before the end are 0 or more")
    if fn.name == "set_home_mode":
        steps = ("step1_input", "step2_input", "step3_input")
        if all(arguments[s] == constants.HomeInput.STEP_UNUSED for s in steps):
            hints.append(
                f"{', '.join(steps)} are all {int(constants.HomeInput.STEP_UNUSED)} "
                "(HomeInput.STEP_UNUSED): homing needs one of those steps"
            )
    if fn.name.startswith(("set_in_move", "set_comp_pmove")):
        counts = [n for n in arguments if n == "trigger_pulses" or n.startswith("pulses")]
        if all(arguments[n] == 0 for n in counts):
            hints.append(f"{', '.join(counts)} {'are all' if len(counts) > 1 else 'is'} 0: nothing would move")
    return hints


class Library:
    """One loaded library (the simulator's or the card's).

    ``Library(path)`` loads the file named, or searches as kmc2615.load()
    does. ``raw`` is its raw layer; ``card_count`` what the last
    kmc2615_initial through this object returned; ``clock`` the time that
    Axis.wait() polls on (the simulated card's own on the simulator, once
    its clock has been set through this object or kmc2615.sim).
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
        """What a refusal means, naming the arguments at fault where the
        package can tell which."""
        # ctypes numbers, as the raw layer takes them, by their values
        arguments = {k: v.value if isinstance(v, ctypes._SimpleCData) else v for k, v in arguments.items()}
        if fn.name == "kmc2615_initial":
            return {-1: "port access could not be enabled", -2: "a card reports an I/O base of 0"}.get(
                result, "an unknown failure"
            )
        if fn.simulator:
            from . import sim  # the simulator's own numbers live there

            return "a bad argument for the simulator: " + "; ".join(sim.refusal(self, fn.name, arguments))
        hints = self._card_hints(fn, arguments) + _argument_hints(fn, arguments)
        if not hints:
            hints.append("an argument the function rejects (see kmc2615.h)")
        kind = "an invalid card or bit number" if fn.name in _IO else "an invalid argument"
        return f"{kind}: " + "; ".join(hints)

    def _card_hints(self, fn: Function, arguments: dict) -> list[str]:
        card = arguments.get("card")
        if card is None:
            return []
        if fn.name == "get_address":  # any card number of the table, found or not
            if not 0 <= card < constants.MAX_CARDS:
                return [f"card {card} is outside 0..{constants.MAX_CARDS - 1}"]
            return []
        if self.card_count is None:
            return ["kmc2615_initial has not been called through this package"]
        if not 0 <= card < self.card_count:
            return [f"card {card} is not one of the {self.card_count} card(s) kmc2615_initial found"]
        return []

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
            arguments = _bind(fn.name, names, args, kwargs)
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
        if fn.name in _CLOCK_FUNCTIONS:
            from . import sim  # the simulator's clock lives there

            sim.clock_changed(self, fn.name, arguments)
        if buffer is not None:
            return list(values[buffer[0]][:result])
        if fn.name in _RESULT_IS_LEVEL:
            return bool(result)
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
    if fn.name in _RESULT_IS_LEVEL:
        returns = "bool"
    elif fn.name in _RESULT_IS_VALUE:
        returns = "the result"
    else:
        returns = ", ".join(p.name for p in outputs) or "None"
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


def _bound(name: str, leading: tuple[str, ...]):
    """The Card or Axis method of a library function: the library function
    with its leading arguments (the card, the axis) taken from the object."""
    method = getattr(Library, name)
    params = list(inspect.signature(method).parameters.values())
    rest = params[1 + len(leading):]

    def call(self, *args, **kwargs):
        return method(self.library, *self._leading, *args, **kwargs)

    call.__name__ = name
    call.__signature__ = inspect.Signature(params[:1] + rest)
    which = " and ".join(leading)
    call.__doc__ = (
        f"{name}({', '.join(p.name for p in rest)}): {name} with this object's {which}.\n\n" + method.__doc__
    )
    return call


def _add_library_methods(cls, leading: tuple[str, ...]) -> None:
    """Every library function whose first arguments are ``leading`` becomes
    a method of cls without them, unless cls has its own of that name."""
    for fn in FUNCTIONS.values():
        if fn.simulator or tuple(p.name for p in fn.params[: len(leading)]) != leading:
            continue
        if fn.name not in cls.__dict__:
            method = _bound(fn.name, leading)
            method.__qualname__ = f"{cls.__name__}.{fn.name}"
            setattr(cls, fn.name, method)


def _wait_until(clock, done, timeout, poll, what):
    """Polls done() every poll seconds of clock until it is true; TimeoutError
    once timeout seconds of clock have passed. A poll never sleeps past the
    timeout, so that on the simulator's manual clock, which the sleeps move
    on, a wait that times out leaves virtual time at the timeout."""
    if not (isinstance(poll, numbers.Real) and 0 < poll < math.inf):
        raise ValueError(f"poll must be a positive number of seconds, not {poll!r}")
    if timeout is not None and not (isinstance(timeout, numbers.Real) and 0 <= timeout):
        raise ValueError(f"timeout must be None or a number of seconds >= 0, not {timeout!r}")
    deadline = None if timeout is None else clock.now() + timeout
    while not done():
        now = clock.now()
        if deadline is not None and now >= deadline:
            raise TimeoutError(f"{what} still driving after {timeout} s ({clock.description})")
        clock.sleep(poll if deadline is None else min(poll, deadline - now))


_WAIT_DOC = """

        ``timeout`` and ``poll`` are seconds of the card's clock: on a real
        card the machine's monotonic clock; on the simulated card its
        virtual time (kmc2615.sim.time()), once the package has set the
        simulator's clock (kmc2615.sim's reset() and clock functions, or the
        library's kmcsim_reset, kmcsim_use_manual_clock and
        kmcsim_use_real_clock). On the simulator's manual clock the wait moves
        virtual time on itself, a poll at a time, never past the cards' next
        planned event nor past the timeout. TimeoutError when the timeout has
        passed with the motion still running (it goes on).
        """


class Card:
    """One card: its axes, digital I/O and interpolation.

    Every library function whose first argument is the card is also a method
    without it (``card.inp_dec_enable()``, ``card.pmove(1, 1000)``).
    """

    def __init__(self, number: int = 0, lib: Library | None = None):
        self.number = operator.index(number)
        self.library = lib if lib is not None else library()

    @property
    def _leading(self) -> tuple[int]:
        return (self.number,)

    def axis(self, number: int) -> Axis:
        """Axis number (1..4) of this card."""
        return Axis(self, number)

    @property
    def axes(self) -> tuple[Axis, ...]:
        """The four axes."""
        return tuple(Axis(self, n) for n in range(1, AXIS_COUNT + 1))

    def __getitem__(self, number: int) -> Axis:
        return self.axis(number)

    @property
    def address(self) -> int:
        """The card's I/O base port."""
        return self.library.get_address(self.number)

    def read_bit(self, bit: int) -> bool:
        """Input number bit (0..34, Input): limits and EMG read True when active."""
        return self.library.read_bit(self.number, bit)

    def write_bit(self, bit: int, on) -> None:
        """Sets (on true) or clears output number bit (0..31, Output)."""
        self.library.write_bit(self.number, bit, 1 if on else 0)

    def get_out(self, bit: int) -> bool:
        """The level last written to output number bit."""
        return self.library.get_out(self.number, bit)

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
        """True while a line or an arc runs."""
        return bool(self.library.get_inp_status(self.number))

    @property
    def driving(self) -> bool:
        """True while any axis drives."""
        return any(a.driving for a in self.axes)

    def stop(self, decelerate: bool = True) -> None:
        """Stops all four axes."""
        self.library.stop_all(self.number, StopMode.DECEL if decelerate else StopMode.SUDDEN)

    def wait(self, timeout: float | None = None, poll: float = 0.001) -> dict[int, StopData]:
        """Waits until no axis drives; returns each axis's stop_reason by
        axis number, ``{1: StopData(0), 2: ...}`` (all 0: every drive ended
        as planned)."""
        _wait_until(self.library.clock, lambda: not self.driving, timeout, poll, f"card {self.number}")
        return {a.number: a.stop_reason for a in self.axes}

    wait.__doc__ += _WAIT_DOC

    def __repr__(self):
        return f"<kmc2615.Card {self.number}>"


def _axis_number(a) -> int:
    return a.number if isinstance(a, Axis) else operator.index(a)


#: configure(): each parameter's setter and the range the library takes.
_CONFIGURE = {
    "range": ("set_range", constants.RANGE_MIN, constants.RANGE_MAX),
    "acac": ("set_acac", constants.ACAC_MIN, constants.ACAC_MAX),
    "acc": ("set_acc", constants.ACC_MIN, constants.PARAM_MAX),
    "dec": ("set_dec", constants.ACC_MIN, constants.PARAM_MAX),
    "startv": ("set_startv", constants.STARTV_MIN, constants.PARAM_MAX),
    "speed": ("set_speed", constants.SPEED_MIN, constants.PARAM_MAX),
}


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
        """The library of the axis's card."""
        return self.card.library

    @property
    def _leading(self) -> tuple[int, int]:
        return (self.card.number, self.number)

    def configure(self, *, range=None, startv=None, speed=None, acc=None, dec=None, acac=None) -> Axis:
        """Sets the motion parameters given, each in the range the library
        takes: range 16,000..8,000,000, startv 1..8,000, speed 0..8,000, acc
        and dec 1..8,000, acac 1..65,535. A value outside it raises
        ValueError and sets nothing (the library would clamp it: a negative
        speed would become 0, and every later move would do nothing)."""
        given = {"range": range, "startv": startv, "speed": speed, "acc": acc, "dec": dec, "acac": acac}
        values = {}
        for name, value in given.items():
            if value is None:
                continue
            v = _integer("configure", name, value)
            _, lo, hi = _CONFIGURE[name]
            if not lo <= v <= hi:
                raise ValueError(f"configure(): {name} = {v} is outside {lo}..{hi}")
            values[name] = v
        for name in _CONFIGURE:  # the range first: it scales the others
            if name in values:
                getattr(self.library, _CONFIGURE[name][0])(self.card.number, self.number, values[name])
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
        """Stops the axis: decelerating, or at once."""
        if decelerate:
            self.library.dec_stop(self.card.number, self.number)
        else:
            self.library.sudden_stop(self.card.number, self.number)

    def wait(self, timeout: float | None = None, poll: float = 0.001) -> StopData:
        """Waits until the axis stops; returns stop_reason (0: the drive ended as planned)."""
        _wait_until(self.library.clock, lambda: not self.driving, timeout, poll, repr(self))
        return self.stop_reason

    wait.__doc__ += _WAIT_DOC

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
        """Why homing failed (HomeError flags)."""
        return self.library.get_home_error(self.card.number, self.number)

    def __repr__(self):
        return f"<kmc2615.Axis {self.number} of card {self.card.number}>"


_add_library_methods(Card, ("card",))
_add_library_methods(Axis, ("card", "axis"))
