"""The simulated card: its bus, clock, inputs, state and register trace.

Only the simulator build of the library (libkmc2615sim.so, the KMC2615.dll
of the simulator folder) has these functions. The module-level functions
work on the default library (kmc2615.library()); Simulator(lib) on another.

    from kmc2615 import sim
    sim.reset()                       # empty bus, manual clock at 0
    sim.add_card(1, 0, 0, 0xE001)
    kmc2615.kmc2615_initial()
    ...
    sim.advance(0.5)

The clock functions also set the clock that Axis.wait() and Card.wait()
poll on: on the manual clock a wait moves virtual time on instead of
sleeping, up to the cards' next planned event at the most.
"""

from __future__ import annotations

import time as _time
from contextlib import contextmanager
from dataclasses import dataclass
from enum import IntEnum

from . import _api
from ._raw import kmcsim_access
from .constants import MAX_CARDS

__all__ = [
    "Access",
    "AxisState",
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


class Input(IntEnum):
    """The inputs of set_input (EMG is per card: its axis is ignored)."""

    LMT_PLUS = 0
    LMT_MINUS = 1
    STOP0 = 2
    STOP1 = 3
    STOP2 = 4
    ALARM = 5
    INPOS = 6
    TRIG = 7
    IN3 = 8
    IN4 = 9
    IN5 = 10
    IN6 = 11
    EMG = 12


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
    that a wait ends at the very time the drive does.
    """

    def __init__(self, lib: _api.Library, manual: bool, rate: float = 1.0):
        self._lib = lib
        self.manual = manual
        self.rate = rate

    def now(self) -> float:
        return self._lib.kmcsim_time()

    def sleep(self, seconds: float) -> None:
        if not self.manual:
            _time.sleep(seconds / self.rate)
            return
        upcoming = Simulator(self._lib).next_event()
        if upcoming is not None:
            seconds = min(seconds, max(upcoming - self.now(), EVENT_STEP))
        self._lib.kmcsim_advance(seconds)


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
        self.library.card_count = None
        self.library.clock = SimClock(self.library, manual=True)

    def add_card(self, bus: int, device: int, function: int, bar3: int) -> int:
        """Adds a card at a free place; its simulator card number."""
        return self.library.kmcsim_add_card(bus, device, function, bar3)

    def use_manual_clock(self) -> None:
        """Time moves only through advance() (and the waits)."""
        self.library.kmcsim_use_manual_clock()
        self.library.clock = SimClock(self.library, manual=True)

    def use_real_clock(self, rate: float = 1.0) -> None:
        """Time follows the machine's clock times rate (> 0)."""
        self.library.kmcsim_use_real_clock(rate)
        self.library.clock = SimClock(self.library, manual=False, rate=float(rate))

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

    def set_input(self, card: int, axis: int, input: int, level, *, at=None, after=None) -> None:
        """Sets an input's raw level (true high, false low): now, at a virtual
        time still to come (at), or a number of seconds from now (after)."""
        level = 1 if level else 0
        if at is not None and after is not None:
            raise TypeError("set_input(): give at or after, not both")
        if after is not None:
            at = self.time() + after
        if at is None:
            self.library.kmcsim_set_input(card, axis, input, level)
        else:
            self.library.kmcsim_set_input_at(card, axis, input, level, at)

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

    def call(*args, **kwargs):
        return method(simulator(), *args, **kwargs)

    call.__name__ = call.__qualname__ = name
    call.__doc__ = method.__doc__
    return call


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
