"""The simulated card: its bus, clock, inputs, state and register trace.

Only the simulator build of the library (libkmc2615sim.so, the KMC2615.dll
of the simulator folder) has these functions. The module-level functions
work on the default library (kmc2615.library()); Simulator(lib) on another.

    import kmc2615
    from kmc2615 import Input, sim
    sim.reset()                       # empty bus, manual clock at 0
    sim.add_card()                    # card 0 at bus 1, device 0, base 0xE000
    kmc2615.kmc2615_initial()
    sim.set_input(0, Input.LMT_PLUS_1, 0, at=0.5)
    sim.advance(0.5)

Inputs are named by kmc2615.Input, the input numbers of read_bit, and by
ExtraInput for the few that read_bit does not read. The clock functions
also set the clock that Axis.wait() and Card.wait() poll on: on the manual
clock a wait moves virtual time on instead of sleeping, up to the cards'
next planned event at the most.
"""

from __future__ import annotations

import functools
import inspect
import math
import operator
import time as _time
from contextlib import contextmanager
from dataclasses import dataclass
from enum import Enum

from . import _api
from ._raw import kmcsim_access, kmcsim_axis
from .constants import AXIS_COUNT, MAX_CARDS, Input

__all__ = [
    "Access",
    "AxisState",
    "ExtraInput",
    "Input",
    "Outputs",
    "Simulator",
    "add_card",
    "advance",
    "axis",
    "handwheel",
    "next_event",
    "outputs",
    "read_trace",
    "reset",
    "set_actual_pos",
    "set_input",
    "simulator",
    "step_signal",
    "time",
    "trace_dropped",
    "trace_enable",
    "tracing",
    "use_manual_clock",
    "use_real_clock",
]

WINDOW_PORTS = 16  # a card's register window: eight 16-bit registers
TRACE_CHUNK = 4096
EVENT_STEP = 1e-9  # the virtual clock's resolution

#: The simulator's input codes of kmcsim_set_input (KMCSIM_IN_<name> of
#: kmc2615sim.h): one of each per axis, EMG one per card.
INPUT_CODES = {
    "LMT_PLUS": 0,
    "LMT_MINUS": 1,
    "STOP0": 2,
    "STOP1": 3,
    "STOP2": 4,
    "ALARM": 5,
    "INPOS": 6,
    "TRIG": 7,
    "IN3": 8,
    "IN4": 9,
    "IN5": 10,
    "IN6": 11,
    "EMG": 12,
}

#: The first card's place and base at load, before any reset().
_LOADED_CARDS = ((1, 0, 0, 0xE000),)
_BASE_FIRST, _BASE_STEP, _BASE_COUNT = 0xE000, 0x100, 32  # add_card's bases: 0xE000 .. 0xFF00
_PLACES = (("bus", 255), ("device", 31), ("function", 7))


class ExtraInput(Enum):
    """The simulated card's inputs that read_bit does not read, so that
    kmc2615.Input has no name for them: each axis's alarm and in-position
    inputs, and IN4 and IN5 of axes 2 to 4. Not integers: none can be taken
    for an input number of read_bit. A value is (axis, kind)."""

    ALARM_1 = (1, "ALARM")
    ALARM_2 = (2, "ALARM")
    ALARM_3 = (3, "ALARM")
    ALARM_4 = (4, "ALARM")
    INPOS_1 = (1, "INPOS")
    INPOS_2 = (2, "INPOS")
    INPOS_3 = (3, "INPOS")
    INPOS_4 = (4, "INPOS")
    IN4_2 = (2, "IN4")
    IN4_3 = (3, "IN4")
    IN4_4 = (4, "IN4")
    IN5_2 = (2, "IN5")
    IN5_3 = (3, "IN5")
    IN5_4 = (4, "IN5")


def _input_lines() -> dict:
    """(axis, simulator input code) of each Input and ExtraInput member.

    An Input member is named KIND_AXIS (STOP0_2: the STOP0 input of axis
    2), but for EMG, which is the card's (its axis is ignored).
    """
    lines = {}
    for member in Input:
        if member.name == "EMG":
            lines[member] = (1, INPUT_CODES["EMG"])
            continue
        kind, _, axis = member.name.rpartition("_")
        lines[member] = (int(axis), INPUT_CODES[kind])
    for member in ExtraInput:
        axis, kind = member.value
        lines[member] = (axis, INPUT_CODES[kind])
    return lines


#: (axis, simulator input code) of every input, by Input or ExtraInput.
INPUT_LINES = _input_lines()


def _line(input) -> tuple[int, int]:
    if isinstance(input, ExtraInput):
        return INPUT_LINES[input]
    try:
        return INPUT_LINES[Input(operator.index(input))]
    except (TypeError, ValueError):
        raise ValueError(
            f"set_input(): input {input!r} is neither a kmc2615.Input (an input number of "
            f"read_bit, 0..{len(Input) - 1}) nor a kmc2615.sim.ExtraInput"
        ) from None


@dataclass(frozen=True)
class AxisState:
    """One axis as the simulated card holds it."""

    command_pos: int
    actual_pos: int
    speed: float  # pulses per second, negative moving minus
    driving: bool
    rr1: int  # status register 1 as the card would report it now
    rr2: int  # status register 2


@dataclass(frozen=True)
class Outputs:
    """The card's output levels."""

    wr4: int  # the general output register
    axis_bits: int  # the four output lines of axes 1-4 as bits 0-3, 4-7, 8-11, 12-15

    def axis(self, number: int) -> int:
        """The four output lines of an axis (1..4) as bits 0-3."""
        if not 1 <= number <= 4:
            raise ValueError(f"axis {number} is outside 1..4")
        return (self.axis_bits >> (4 * (number - 1))) & 0xF


@dataclass(frozen=True)
class Access:
    """One port access as the simulated bus saw it.

    ``card`` and ``register`` name the card window and register it went
    to (``"WR0"`` for a write of offset 0, ``"RR7"`` for a read of offset
    14), or are None for another port (the PCI configuration ports, a port
    of no card) or an access of the wrong width. Cards are told by the
    bases the library found (get_address) when the record is read. As text:
    the time, the card unless it is card 0, and the notation.
    """

    time: float  # virtual seconds
    port: int
    value: int  # written, or read back
    width: int  # bytes
    write: bool
    card: int | None = None
    register: str | None = None

    @property
    def notation(self) -> str:
        """``WR0 << 0x010F`` for a write, ``RR7 >> 0xFFFF`` for a read."""
        arrow = "<<" if self.write else ">>"
        if self.register is not None:
            return f"{self.register} {arrow} 0x{self.value:04X}"
        return f"port 0x{self.port:04X} {arrow} 0x{self.value:0{2 * self.width}X} ({8 * self.width}-bit)"

    def __str__(self):
        where = f"card {self.card} " if self.card else ""  # None or 0: no prefix
        return f"{self.time:12.6f}  {where}{self.notation}"


class SimClock:
    """Virtual time: a wait advances it (manual clock) or sleeps (real clock).

    On the manual clock a sleep stops at the cards' next planned event, so
    that a wait ends at the very time the drive does; it moves time on by
    the clock's resolution at least, so that a wait always gets on.
    """

    def __init__(self, lib: _api.Library, manual: bool, rate: float = 1.0):
        self._lib = lib
        self.manual = manual
        self.rate = rate
        self.description = "virtual time, manual clock" if manual else f"virtual time, real clock at rate {rate:g}"

    def now(self) -> float:
        return self._lib.kmcsim_time()

    def sleep(self, seconds: float) -> None:
        if not self.manual:
            _time.sleep(seconds / self.rate)
            return
        upcoming = Simulator(self._lib).next_event()
        if upcoming is not None:
            seconds = min(seconds, upcoming - self.now())
        self._lib.kmcsim_advance(max(seconds, EVENT_STEP))


class Simulator:
    """The simulator interface of one library."""

    def __init__(self, lib: _api.Library | None = None):
        self.library = lib if lib is not None else _api.library()
        if not self.library.simulator:
            raise RuntimeError(
                f"{self.library.path} is not a simulator build (it has no kmcsim_* functions); "
                "load libkmc2615sim.so or the simulator's KMC2615.dll"
            )

    # ---- the bus and the clock

    def reset(self) -> None:
        """Empties the bus, sets the manual clock to 0, stops and empties the trace."""
        self.library.kmcsim_reset()

    def add_card(
        self, bus: int | None = None, device: int | None = None, function: int | None = None, bar3: int | None = None
    ) -> int:
        """Adds a simulated card, at rest with every input high; returns its
        simulator card number (0, 1, ... in the order of adding).

        Without a place, the card goes to the place after the last one of
        the cards added since reset() (bus 1, device 0 for the first, then
        devices 1, 2, ...), so that the library, which numbers the cards in
        scan order, numbers them as the simulator does. A place is bus
        (0..255) and device (0..31), function (0..7) 0 unless given.
        Without bar3 (base address register 3), the card gets an I/O window
        of its own, the first of 0xE000, 0xE100, ... 0xFF00 that those
        cards do not use; bar3 = base | 1 is an I/O base, bit 0 clear a
        memory base, which kmc2615_initial() skips.
        """
        cards = self._cards()
        if bus is None and device is None and function is None:
            last_bus, last_device = max(cards)[:2] if cards else (1, -1)
            bus, device, function = (last_bus, last_device + 1, 0) if last_device < 31 else (last_bus + 1, 0, 0)
        elif bus is None or device is None:
            raise TypeError("add_card(): give a place as bus and device (and function), or no place at all")
        elif function is None:
            function = 0
        if bar3 is None:
            used = {base for *_, base in cards}
            free = [b for b in range(_BASE_FIRST, _BASE_FIRST + _BASE_STEP * _BASE_COUNT, _BASE_STEP) if b not in used]
            if not free:
                raise ValueError("add_card(): every base 0xE000..0xFF00 is in use: give bar3")
            bar3 = free[0] | 1
        number = self.library.kmcsim_add_card(bus, device, function, bar3)
        base = (int(bar3) & 0xFFFFFFFC) if int(bar3) & 1 else None
        cards.append((operator.index(bus), operator.index(device), operator.index(function), base))
        return number

    def _cards(self) -> list:
        """(bus, device, function, base) of the cards added since reset(),
        base None for a memory base."""
        cards = getattr(self.library, "simulated_cards", None)
        if cards is None:
            cards = self.library.simulated_cards = list(_LOADED_CARDS)
        return cards

    def use_manual_clock(self) -> None:
        """Time moves only through advance() (and the waits)."""
        self.library.kmcsim_use_manual_clock()

    def use_real_clock(self, rate: float = 1.0) -> None:
        """Time follows the machine's clock times rate (> 0)."""
        self.library.kmcsim_use_real_clock(rate)

    def advance(self, seconds: float) -> None:
        """Moves virtual time on by seconds (>= 0)."""
        self.library.kmcsim_advance(seconds)

    def time(self) -> float:
        """The virtual time in seconds."""
        return self.library.kmcsim_time()

    def next_event(self) -> float | None:
        """The virtual time of the next event a card has planned (a drive's
        end, an input change to come, ...), or None."""
        t = self.library.kmcsim_next_event()
        return None if t < 0 else t

    # ---- inputs

    def set_input(self, card: int, input, level, *, at: float | None = None, after: float | None = None) -> None:
        """Sets the raw level of one input of a card (true high, false low):
        now, at a virtual time still to come (at), or a number of seconds
        from now (after).

        input is a kmc2615.Input, the input number read_bit reads
        (Input.LMT_PLUS_1, Input.STOP0_2, Input.EMG), or an ExtraInput for
        an input read_bit does not read (ExtraInput.ALARM_1). Every input is
        high after add_card(); the limits and EMG are active low, so a
        level of 0 activates them (read_bit then reads True).
        """
        axis, code = _line(input)
        level = 1 if level else 0
        if at is not None and after is not None:
            raise TypeError("set_input(): give at or after, not both")
        if after is not None:
            at = self.time() + after
        if at is None:
            self.library.kmcsim_set_input(card, axis, code, level)
        else:
            self.library.kmcsim_set_input_at(card, axis, code, level, at)

    def set_actual_pos(self, card: int, axis: int, value: int) -> None:
        """Loads the actual position (the encoder), which then follows the pulses."""
        self.library.kmcsim_set_actual_pos(card, axis, value)

    def handwheel(self, card: int, axis: int, counts: int) -> None:
        """Manual-mode handwheel counts (signed)."""
        self.library.kmcsim_handwheel(card, axis, counts)

    def step_signal(self, card: int) -> None:
        """One rising edge of the external step input."""
        self.library.kmcsim_step_signal(card)

    # ---- state

    def axis(self, card: int, axis: int) -> AxisState:
        """The axis as the card holds it now."""
        a = self.library.kmcsim_get_axis(card, axis)
        return AxisState(a.command_pos, a.actual_pos, a.speed, bool(a.driving), a.rr1, a.rr2)

    def outputs(self, card: int) -> Outputs:
        """The card's output levels: the general outputs and each axis's four lines."""
        return Outputs(*self.library.kmcsim_get_outputs(card))

    # ---- the register trace

    def trace_enable(self, on: bool = True) -> None:
        """Starts (emptying the record) or stops recording port accesses."""
        self.library.kmcsim_trace_enable(1 if on else 0)

    @contextmanager
    def tracing(self):
        """Records the accesses of the block; yields the list they go into."""
        records: list[Access] = []
        self.trace_enable(True)
        try:
            yield records
        finally:
            self.trace_enable(False)
            records.extend(self.read_trace())

    def read_trace(self) -> list[Access]:
        """Moves every recorded access, oldest first, out of the record."""
        bases = self._bases()
        out: list[Access] = []
        while True:
            chunk = self.library.kmcsim_trace_read(TRACE_CHUNK)
            out += [self._access(a, bases) for a in chunk]
            if len(chunk) < TRACE_CHUNK:
                return out

    def trace_dropped(self) -> int:
        """Accesses not recorded because the record was full."""
        return self.library.kmcsim_trace_dropped()

    def _bases(self) -> list[int]:
        """The base ports of the cards the library found, by card number."""
        bases = []
        for c in range(MAX_CARDS):
            try:
                bases.append(self.library.get_address(c))
            except _api.KmcError:
                break
        return bases

    @staticmethod
    def _access(a: kmcsim_access, bases: list[int]) -> Access:
        card = register = None
        for n, base in enumerate(bases):
            offset = a.port - base
            if 0 <= offset < WINDOW_PORTS:
                if a.width == 2 and offset % 2 == 0:
                    card, register = n, f"{'WR' if a.write else 'RR'}{offset // 2}"
                break
        return Access(a.time, a.port, a.value, a.width, bool(a.write), card, register)


# ---- The default library's simulator ---------------------------------------

_simulators: dict[int, Simulator] = {}


def simulator() -> Simulator:
    """The Simulator of the default library."""
    lib = _api.library()
    sim = _simulators.get(id(lib))
    if sim is None or sim.library is not lib:
        sim = _simulators[id(lib)] = Simulator(lib)
    return sim


def _flat(name):
    method = getattr(Simulator, name)

    @functools.wraps(method)
    def call(*args, **kwargs):
        return method(simulator(), *args, **kwargs)

    del call.__wrapped__  # the signature is the method's without self
    params = list(inspect.signature(method).parameters.values())[1:]
    call.__signature__ = inspect.Signature(params, return_annotation=inspect.signature(method).return_annotation)
    call.__qualname__ = name
    return call


def clock_changed(lib: _api.Library, name: str, arguments: dict) -> None:
    """After kmcsim_reset or a clock switch through lib: wait() then polls
    on the simulator's virtual time; a reset empties the bus."""
    if name == "kmcsim_reset":
        lib.card_count = None
        lib.simulated_cards = []
    rate = arguments.get("rate")
    lib.clock = SimClock(lib, manual=rate is None, rate=1.0 if rate is None else float(rate))


# ---- Why the simulator refused a call --------------------------------------


def _card_count(lib: _api.Library) -> int:
    """How many cards the simulated bus holds (they are numbered 0, 1, ...)."""
    n = 0
    while lib.raw.kmcsim_get_axis(n, 1, kmcsim_axis()) == 0:
        n += 1
    return n


def refusal(lib: _api.Library, name: str, arguments: dict) -> list[str]:
    """What is wrong with the arguments of a simulator call it refused."""
    hints = []
    card = arguments.get("card")
    if card is not None:
        count = _card_count(lib)
        if not 0 <= card < count:
            have = f"its {count} card(s) are 0..{count - 1}" if count else "it has no card (add_card adds one)"
            hints.append(f"card {card} is not a card of the simulator: {have}")
    axis, code = arguments.get("axis"), arguments.get("input")
    codes = set(INPUT_CODES.values())
    if code is not None and code not in codes:
        hints.append(f"input {code} is not one of the simulator's input codes {min(codes)}..{max(codes)}")
    if axis is not None and not 1 <= axis <= AXIS_COUNT and code != INPUT_CODES["EMG"]:
        hints.append(f"axis {axis} is outside 1..{AXIS_COUNT}")
    if name == "kmcsim_set_input_at":
        at, now = arguments["at"], lib.kmcsim_time()
        if not math.isfinite(at):
            hints.append(f"at {at} is not a finite time")
        elif at < now:
            hints.append(f"at {at:g} s is before the virtual time now, {now:g} s")
        elif not hints:
            hints.append("the schedule of input changes still to come is full")
    if name == "kmcsim_advance" and not 0 <= arguments["seconds"] < math.inf:
        hints.append(f"seconds {arguments['seconds']} is not a finite time of 0 or more")
    if name == "kmcsim_use_real_clock" and not 0 < arguments["rate"] < math.inf:
        hints.append(f"rate {arguments['rate']} is not a positive finite number")
    if name == "kmcsim_add_card":
        for place, top in _PLACES:
            if not 0 <= arguments[place] <= top:
                hints.append(f"{place} {arguments[place]} is outside 0..{top}")
        if not hints:
            bus, device, function = (arguments[p] for p, _ in _PLACES)
            hints.append(
                f"bus {bus}, device {device}, function {function} holds a card already, "
                f"or bus {bus} holds 32 cards"
            )
    if name == "kmcsim_trace_read" and arguments.get("max", 0) < 0:
        hints.append(f"max {arguments['max']} is negative")
    return hints or ["an argument the simulator rejects (see kmc2615sim.h)"]


reset = _flat("reset")
add_card = _flat("add_card")
use_manual_clock = _flat("use_manual_clock")
use_real_clock = _flat("use_real_clock")
advance = _flat("advance")
time = _flat("time")
next_event = _flat("next_event")
set_input = _flat("set_input")
set_actual_pos = _flat("set_actual_pos")
handwheel = _flat("handwheel")
step_signal = _flat("step_signal")
axis = _flat("axis")
outputs = _flat("outputs")
trace_enable = _flat("trace_enable")
tracing = _flat("tracing")
read_trace = _flat("read_trace")
trace_dropped = _flat("trace_dropped")
