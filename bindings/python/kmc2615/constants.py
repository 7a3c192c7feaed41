"""The named values of the library's arguments and results.

The same values as include/kmc2615const.h: a constant KMC_<PREFIX><NAME>
there is the member NAME of the class whose prefix is PREFIX in
``PREFIXES`` below, and every other constant is a module-level integer of
the name without KMC_. A flag argument of the library distinguishes only 0
from non-zero; the classes give 0 and 1.
"""

from __future__ import annotations

from enum import IntEnum, IntFlag

# ---- Library version, cards and axes, parameter bounds ---------------------

VERSION_MAJOR = 10
VERSION_MINOR = 10
LIB_VERSION = VERSION_MAJOR * 100 + VERSION_MINOR  # what get_lib_vision delivers
MAX_CARDS = 16
AXIS_COUNT = 4
AXIS_1, AXIS_2, AXIS_3, AXIS_4 = 1, 2, 3, 4
RANGE_MIN = 16000  # set_range: multiplier 500
RANGE_MAX = 8000000  # set_range: multiplier 1, the default
SPEED_MIN = 0
STARTV_MIN = 1
PARAM_MAX = 8000  # set_startv, set_speed, set_acc, set_dec
ACC_MIN = 1
ACAC_MIN = 1
ACAC_MAX = 65535
TIME_MIN = 0.001  # speed-profile functions: shortest time, in seconds
PULSE_MODE_DEFAULT = 1
PULSE_LOGIC_DEFAULT = 0
DIR_LOGIC_DEFAULT = 0
INPUT_COUNT = 35  # read_bit: input numbers 0..34
OUTPUT_COUNT = 32  # write_bit, get_out: output numbers 0..31


class Result(IntEnum):
    OK = 0
    INVALID_ARGUMENT = 1
    IO_INVALID = -1  # read_bit, write_bit, get_out


class InitError(IntEnum):
    """Negative results of kmc2615_initial."""

    NO_ACCESS = -1  # no port access, or a base above 0xFFFF
    ZERO_BASE = -2  # a card reports an I/O base of 0


class Switch(IntEnum):
    OFF = 0
    ON = 1


class Logic(IntEnum):
    """The level at which an input is active."""

    LOW = 0
    HIGH = 1


class Direction(IntEnum):
    """continue_move."""

    PLUS = 0
    MINUS = 1


class StopMode(IntEnum):
    """stop_axis, stop_all."""

    SUDDEN = 0
    DECEL = 1


class ArcDirection(IntEnum):
    """The arc_direction of the speed-profile arcs."""

    CW = 0
    CCW = 1


class LimitStop(IntEnum):
    """set_limit_mode setting1."""

    SUDDEN = 0
    DECEL = 1


class SoftLimitCompare(IntEnum):
    """set_softlimit_mode3."""

    COMMAND = 0
    ACTUAL = 1


class CountDirection(IntEnum):
    """set_actualcount_mode setting1."""

    NORMAL = 0
    REVERSE = 1


class CountMode(IntEnum):
    """set_actualcount_mode setting3."""

    MODE_0 = 0
    MODE_1 = 1
    MODE_2 = 2


class Profile(IntEnum):
    """set_ad_mode."""

    LINEAR = 0
    SCURVE = 1


class Deceleration(IntEnum):
    """set_dec1_mode."""

    SYMMETRIC = 0
    OWN = 1


class DecelerationPoint(IntEnum):
    """set_dec2_mode."""

    AUTO = 0
    MANUAL = 1


class FilterGroup(IntEnum):
    """set_input_filter group."""

    LIMITS = 1  # limits, EMG, ALARM
    STOPS = 2  # STOP0-STOP2
    INPUTS = 3  # INPOS, IN3-IN6
    TRIG = 4


class FilterTime(IntEnum):
    """set_filter_time."""

    TIME_2US = 1
    TIME_8US = 2
    TIME_32US = 3
    TIME_128US = 4
    TIME_512US = 5
    TIME_2MS = 6
    TIME_8MS = 7
    TIME_32MS = 8


class Status(IntFlag):
    """get_status: the status byte of a driving axis."""

    IDLE = 0x00
    COMP1 = 0x01  # compared position >= compare register 1
    COMP2 = 0x02  # compared position < compare register 2
    ACCEL = 0x04
    CONSTANT = 0x08
    DECEL = 0x10
    ACC_RISING = 0x20  # S-curve
    ACC_CONSTANT = 0x40
    ACC_FALLING = 0x80


class StopData(IntFlag):
    """get_stopdata: why the last drive ended."""

    STOP0 = 0x01
    STOP1 = 0x02
    STOP2 = 0x04
    LMT_PLUS = 0x08
    LMT_MINUS = 0x10
    ALARM = 0x20
    SLMT_PLUS = 0x40  # now at or beyond the plus soft limit
    SLMT_MINUS = 0x80


class InterpolationState(IntEnum):
    """get_inp_status, get_inp_status2."""

    IDLE = 0
    BUSY = 1


class InputEvent(IntEnum):
    """input_event: an edge of the axis's TRIG input."""

    FALLING = 0
    RISING = 1


class TriggerAxis(IntEnum):
    """exclude_trigger of the triggered stops."""

    STOPS = 0
    RUNS = 1


class LatchSelect(IntEnum):
    COMMAND = 0
    ACTUAL = 1


class LatchStatus(IntEnum):
    NONE = 0
    DONE = 1


class CompareRegister(IntEnum):
    REG1 = 0
    REG2 = 1


class CompareEvent(IntEnum):
    REACHED = 0  # compared position becomes >= the value
    BELOW = 1  # compared position becomes < the value


class HomeInput(IntEnum):
    """step1_input..step3_input of set_home_mode."""

    STEP_UNUSED = -1
    LEVEL_LOW = 0
    LEVEL_HIGH = 1


class HomeDirection(IntEnum):
    PLUS = 0
    MINUS = 1


class HomeOption(IntEnum):
    CLEAR_POS = 0  # clear both positions at the end
    KEEP_POS = 1


class HomeState(IntEnum):
    """get_home_status home_state."""

    OK = 0
    ERROR = 1  # error, or still driving


class HomeError(IntFlag):
    """get_home_error."""

    SLMT_PLUS = 0x01
    SLMT_MINUS = 0x02
    LMT_MINUS = 0x04  # raw levels of the inputs
    LMT_PLUS = 0x08
    ALARM = 0x10
    EMG = 0x20  # 1 = released
    LIMIT = 0x40  # homing stopped on a limit


class Input(IntEnum):
    """read_bit: input numbers (limits and EMG read 1 when active)."""

    LMT_PLUS_1 = 0
    LMT_MINUS_1 = 1
    STOP0_1 = 2
    STOP1_1 = 3
    STOP2_1 = 4
    TRIG_1 = 5
    LMT_PLUS_2 = 6
    LMT_MINUS_2 = 7
    STOP0_2 = 8
    STOP1_2 = 9
    STOP2_2 = 10
    TRIG_2 = 11
    LMT_PLUS_3 = 12
    LMT_MINUS_3 = 13
    STOP0_3 = 14
    STOP1_3 = 15
    STOP2_3 = 16
    TRIG_3 = 17
    LMT_PLUS_4 = 18
    LMT_MINUS_4 = 19
    STOP0_4 = 20
    STOP1_4 = 21
    STOP2_4 = 22
    TRIG_4 = 23
    IN3_1 = 24
    IN6_1 = 25
    IN3_2 = 26
    IN6_2 = 27
    IN3_3 = 28
    IN6_3 = 29
    IN3_4 = 30
    IN6_4 = 31
    IN4_1 = 32
    IN5_1 = 33
    EMG = 34


class Output(IntEnum):
    """write_bit, get_out: output numbers (GENn: bit n of the general outputs)."""

    OUT_GEN0 = 0
    OUT_GEN1 = 1
    OUT_GEN2 = 2
    OUT_GEN4 = 3
    OUT_GEN5 = 4
    OUT_GEN6 = 5
    OUT_GEN8 = 6
    OUT_GEN9 = 7
    OUT_GEN10 = 8
    OUT_GEN12 = 9
    OUT_GEN13 = 10
    OUT_GEN14 = 11
    OUT_GEN3 = 12
    OUT0_1 = 13
    OUT1_1 = 14
    OUT2_1 = 15
    OUT3_1 = 16
    OUT_GEN7 = 17
    OUT0_2 = 18
    OUT1_2 = 19
    OUT2_2 = 20
    OUT3_2 = 21
    OUT_GEN11 = 22
    OUT0_3 = 23
    OUT1_3 = 24
    OUT2_3 = 25
    OUT3_3 = 26
    OUT_GEN15 = 27
    OUT0_4 = 28
    OUT1_4 = 29
    OUT2_4 = 30
    OUT3_4 = 31


#: The header's name of a member is "KMC_" + the prefix of its class + its name.
PREFIXES = {
    Result: "",
    InitError: "INIT_",
    Switch: "",
    Logic: "LOGIC_",
    Direction: "DIR_",
    StopMode: "STOP_",
    ArcDirection: "ARC_",
    LimitStop: "LIMIT_",
    SoftLimitCompare: "COMPARE_",
    CountDirection: "COUNT_",
    CountMode: "COUNT_",
    Profile: "PROFILE_",
    Deceleration: "DEC_",
    DecelerationPoint: "DEC_",
    FilterGroup: "FILTER_",
    FilterTime: "FILTER_",
    Status: "STATUS_",
    StopData: "STOPDATA_",
    InterpolationState: "INP_",
    InputEvent: "EVENT_IN_",
    TriggerAxis: "TRIGGER_AXIS_",
    LatchSelect: "LATCH_",
    LatchStatus: "LATCH_",
    CompareRegister: "COMPARE_",
    CompareEvent: "COMPARE_",
    HomeInput: "HOME_",
    HomeDirection: "HOME_DIR_",
    HomeOption: "HOME_",
    HomeState: "HOME_STATE_",
    HomeError: "HOMEERR_",
    Input: "IN_",
    Output: "",
}

__all__ = [
    name for name, value in list(globals().items()) if name.isupper() and isinstance(value, (int, float))
] + [cls.__name__ for cls in PREFIXES]
