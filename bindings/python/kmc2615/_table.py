"""The exported functions, one line each, written as their C declarations.

This table is the package's only description of the library's interface:
the raw layer takes argtypes, restype and calling convention from it, the
Pythonic layer its argument names. The tests compare it, line by line, with
include/kmc2615.h, include/kmc2615sim.h and include/KMC2615.def.

A line is ``[cdecl] RESULT NAME(TYPE NAME, ...) [as EXPORT]``. On 32-bit
Windows a function is stdcall unless the line starts with ``cdecl``;
``as`` gives the DLL's export name where it is not the C name.
"""

from __future__ import annotations

import re
from dataclasses import dataclass

LIBRARY = """
cdecl int32_t kmc2615_initial()
cdecl int32_t kmc2615_end()
int32_t get_address(int32_t card, int32_t* base)
int32_t get_lib_vision(int32_t* version)
uint8_t GetPortVal(uint16_t port, uint32_t* value, uint8_t size) as _GetPortVal@12
uint8_t SetPortVal(uint16_t port, uint32_t value, uint8_t size) as _SetPortVal@12
int32_t set_stop0_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2)
int32_t set_stop1_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2)
int32_t set_stop2_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2)
int32_t set_pulse_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2, int32_t setting3)
int32_t set_limit_mode(int32_t card, int32_t axis, int32_t setting1, int32_t logic)
int32_t set_softlimit_mode1(int32_t card, int32_t axis, int32_t mode)
int32_t set_softlimit_mode2(int32_t card, int32_t axis, int32_t mode)
int32_t set_softlimit_mode3(int32_t card, int32_t axis, int32_t mode)
int32_t set_inpos_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2)
int32_t set_alarm_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2)
int32_t set_actualcount_mode(int32_t card, int32_t axis, int32_t setting1, int32_t setting2, int32_t setting3)
int32_t set_ad_mode(int32_t card, int32_t axis, int32_t mode)
int32_t set_dec1_mode(int32_t card, int32_t axis, int32_t mode)
int32_t set_dec2_mode(int32_t card, int32_t axis, int32_t mode)
int32_t set_circle_mode(int32_t card, int32_t axis, int32_t mode)
int32_t set_input_filter(int32_t card, int32_t axis, int32_t group, int32_t enable)
int32_t set_filter_time(int32_t card, int32_t axis, int32_t time)
int32_t set_range(int32_t card, int32_t axis, int32_t value)
int32_t set_acac(int32_t card, int32_t axis, int32_t value)
int32_t set_acc(int32_t card, int32_t axis, int32_t value)
int32_t set_dec(int32_t card, int32_t axis, int32_t value)
int32_t set_startv(int32_t card, int32_t axis, int32_t value)
int32_t set_speed(int32_t card, int32_t axis, int32_t value)
int32_t set_command_pos(int32_t card, int32_t axis, int32_t value)
int32_t set_actual_pos(int32_t card, int32_t axis, int32_t value)
int32_t set_comp1(int32_t card, int32_t axis, int32_t value)
int32_t set_comp2(int32_t card, int32_t axis, int32_t value)
int32_t set_dec_pos(int32_t card, int32_t axis, int32_t value)
int32_t disable_soft_limit(int32_t card, int32_t axis)
int32_t enable_soft_limit(int32_t card, int32_t axis, int32_t mode)
int32_t set_soft_limit(int32_t card, int32_t axis, int32_t limit1, int32_t limit2)
int32_t get_command_pos(int32_t card, int32_t axis, int32_t* pos)
int32_t get_actual_pos(int32_t card, int32_t axis, int32_t* pos)
int32_t get_speed(int32_t card, int32_t axis, int32_t* speed)
int32_t get_ad(int32_t card, int32_t axis, int32_t* ad)
int32_t get_status(int32_t card, int32_t axis, int32_t* status)
int32_t get_stopdata(int32_t card, int32_t axis, int32_t* stopdata)
int32_t get_inp_status(int32_t card, int32_t* status)
int32_t get_inp_status2(int32_t card, int32_t* status)
int32_t pmove(int32_t card, int32_t axis, int32_t pulses)
int32_t continue_move(int32_t card, int32_t axis, int32_t direction)
int32_t dec_stop(int32_t card, int32_t axis)
int32_t sudden_stop(int32_t card, int32_t axis)
int32_t stop_axis(int32_t card, int32_t axis, int32_t stop_mode)
int32_t stop_all(int32_t card, int32_t stop_mode)
int32_t inp_move2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2)
int32_t inp_move3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1, int32_t end2, int32_t end3)
int32_t inp_cw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t center1, int32_t center2)
int32_t inp_ccw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t center1, int32_t center2)
int32_t set_vector_speed(int32_t card, int32_t enable)
int32_t inp_dec_enable(int32_t card)
int32_t inp_dec_disable(int32_t card)
int32_t inp_step_command2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2)
int32_t inp_step_command3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1, int32_t end2, int32_t end3)
int32_t inp_step_signal2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2)
int32_t inp_step_signal3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1, int32_t end2, int32_t end3)
int32_t inp_step_move(int32_t card)
int32_t inp_step_stop(int32_t card, int32_t axis)
int32_t manual_pmove(int32_t card, int32_t axis, int32_t pulses)
int32_t manual_continue(int32_t card, int32_t axis)
int32_t manual_disable(int32_t card, int32_t axis)
int32_t set_symmetry_speed(int32_t card, int32_t axis, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t set_unsymmetry_speed(int32_t card, int32_t axis, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_relative_move(int32_t card, int32_t axis, int32_t pulses, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_absolute_move(int32_t card, int32_t axis, int32_t target, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_relative_move(int32_t card, int32_t axis, int32_t pulses, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_absolute_move(int32_t card, int32_t axis, int32_t target, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_relative_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_absolute_line2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1, int32_t end2, int32_t end3, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1, int32_t end2, int32_t end3, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_relative_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1, int32_t end2, int32_t end3, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_absolute_line3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3, int32_t end1, int32_t end2, int32_t end3, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t center1, int32_t center2, int32_t arc_direction, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t symmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t center1, int32_t center2, int32_t arc_direction, int32_t startv, int32_t speed, double acc_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_relative_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t center1, int32_t center2, int32_t arc_direction, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t unsymmetry_absolute_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1, int32_t end2, int32_t center1, int32_t center2, int32_t arc_direction, int32_t startv, int32_t speed, double acc_time, double dec_time, int32_t acac, int32_t ad_mode)
int32_t set_in_move1(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t trigger_pulses, int32_t pulses1, int32_t input_event, int32_t trigger_moves)
int32_t set_in_move2(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t action_axis2, int32_t trigger_pulses, int32_t pulses1, int32_t pulses2, int32_t input_event, int32_t trigger_moves)
int32_t set_in_move3(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t action_axis2, int32_t action_axis3, int32_t trigger_pulses, int32_t pulses1, int32_t pulses2, int32_t pulses3, int32_t input_event, int32_t trigger_moves)
int32_t set_in_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t input_event, int32_t exclude_trigger)
int32_t set_in_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t action_axis2, int32_t input_event, int32_t exclude_trigger)
int32_t set_in_stop3(int32_t card, int32_t trigger_axis, int32_t input_event, int32_t exclude_trigger)
int32_t set_comp_pmove1(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t compare_value, int32_t pulses1, int32_t compare_register, int32_t compare_event)
int32_t set_comp_pmove2(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t action_axis2, int32_t compare_value, int32_t pulses1, int32_t pulses2, int32_t compare_register, int32_t compare_event)
int32_t set_comp_pmove3(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t action_axis2, int32_t action_axis3, int32_t compare_value, int32_t pulses1, int32_t pulses2, int32_t pulses3, int32_t compare_register, int32_t compare_event)
int32_t set_comp_stop1(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t compare_value, int32_t compare_register, int32_t compare_event, int32_t exclude_trigger)
int32_t set_comp_stop2(int32_t card, int32_t trigger_axis, int32_t action_axis1, int32_t action_axis2, int32_t compare_value, int32_t compare_register, int32_t compare_event, int32_t exclude_trigger)
int32_t set_comp_stop3(int32_t card, int32_t trigger_axis, int32_t compare_value, int32_t compare_register, int32_t compare_event, int32_t exclude_trigger)
int32_t set_lock_position(int32_t card, int32_t axis, int32_t latch_select, int32_t input_event)
int32_t get_lock_position(int32_t card, int32_t axis, int32_t* pos)
int32_t get_lock_status(int32_t card, int32_t axis, int32_t* status)
int32_t set_home_mode(int32_t card, int32_t axis, int32_t home_value, int32_t step1_input, int32_t step2_input, int32_t step3_input, int32_t step4_enable, int32_t step1_dir, int32_t step2_dir, int32_t step3_dir, int32_t step4_dir, int32_t home_option, int32_t step4_pulses)
int32_t home(int32_t card, int32_t axis)
int32_t get_home_status(int32_t card, int32_t axis, int32_t* driving, int32_t* home_state)
int32_t get_home_error(int32_t card, int32_t axis, int32_t* error_bits)
int32_t clear_home_error(int32_t card, int32_t axis)
int32_t read_bit(int32_t card, int32_t bit)
int32_t write_bit(int32_t card, int32_t bit, int32_t value)
int32_t get_out(int32_t card, int32_t bit)
"""

SIMULATOR = """
int kmcsim_reset()
int kmcsim_add_card(int bus, int device, int function, uint32_t bar3)
int kmcsim_use_manual_clock()
int kmcsim_use_real_clock(double rate)
int kmcsim_advance(double seconds)
int kmcsim_time(double* seconds)
int kmcsim_next_event(double* seconds)
int kmcsim_set_input(int card, int axis, int input, int level)
int kmcsim_set_input_at(int card, int axis, int input, int level, double at)
int kmcsim_set_actual_pos(int card, int axis, int32_t value)
int kmcsim_handwheel(int card, int axis, int counts)
int kmcsim_step_signal(int card)
int kmcsim_get_axis(int card, int axis, kmcsim_axis* out)
int kmcsim_get_outputs(int card, int32_t* wr4, int32_t* axis_bits)
int kmcsim_trace_enable(int on)
int kmcsim_trace_read(kmcsim_access* out, int max)
int kmcsim_trace_dropped()
"""

# A buffer argument and the argument that says how many elements the
# function may write into it.
BUFFER_LENGTHS = {"kmcsim_trace_read": ("out", "max")}


@dataclass(frozen=True)
class Param:
    name: str
    ctype: str  # a C type name of the table: "int32_t", "double*", ...

    @property
    def is_pointer(self) -> bool:
        return self.ctype.endswith("*")


@dataclass(frozen=True)
class Function:
    name: str
    restype: str
    params: tuple[Param, ...]
    cdecl: bool  # C calling convention on 32-bit Windows (else stdcall)
    export: str  # the name exported by the Windows DLL
    simulator: bool  # exported only by the simulator builds

    @property
    def declaration(self) -> str:
        """The C declaration, as in the table."""
        params = ", ".join(f"{p.ctype} {p.name}" for p in self.params)
        return f"{self.restype} {self.name}({params})"

    @property
    def inputs(self) -> tuple[Param, ...]:
        return tuple(p for p in self.params if not p.is_pointer)

    @property
    def outputs(self) -> tuple[Param, ...]:
        return tuple(p for p in self.params if p.is_pointer)


_LINE = re.compile(
    r"^(?P<cdecl>cdecl\s+)?(?P<res>\w+)\s+(?P<name>\w+)\((?P<params>[^)]*)\)"
    r"(?:\s+as\s+(?P<export>\S+))?$"
)
_PARAM = re.compile(r"^(?P<type>\w+\s*\*?)\s*(?P<name>\w+)$")


def _parse(text: str, simulator: bool) -> tuple[Function, ...]:
    functions = []
    for line in text.strip().splitlines():
        m = _LINE.match(line.strip())
        if m is None:
            raise ValueError(f"bad table line: {line!r}")
        params = []
        for part in filter(None, (p.strip() for p in m["params"].split(","))):
            pm = _PARAM.match(part)
            if pm is None:
                raise ValueError(f"bad parameter {part!r} in {line!r}")
            params.append(Param(pm["name"], pm["type"].replace(" ", "")))
        functions.append(
            Function(
                name=m["name"],
                restype=m["res"],
                params=tuple(params),
                cdecl=m["cdecl"] is not None,
                export=m["export"] or m["name"],
                simulator=simulator,
            )
        )
    return tuple(functions)


LIBRARY_FUNCTIONS = _parse(LIBRARY, simulator=False)
SIMULATOR_FUNCTIONS = _parse(SIMULATOR, simulator=True)
FUNCTIONS = {f.name: f for f in LIBRARY_FUNCTIONS + SIMULATOR_FUNCTIONS}
