#include "functions.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "kmc2615.h"

namespace kmc::console {
namespace {

template <class A>
constexpr Type type_of() {
    if constexpr (std::is_same_v<A, int32_t>) {
        return Type::I32;
    } else if constexpr (std::is_same_v<A, uint32_t>) {
        return Type::U32;
    } else if constexpr (std::is_same_v<A, uint16_t>) {
        return Type::U16;
    } else if constexpr (std::is_same_v<A, uint8_t>) {
        return Type::U8;
    } else if constexpr (std::is_same_v<A, double>) {
        return Type::F64;
    } else if constexpr (std::is_same_v<A, int32_t*>) {
        return Type::OutI32;
    } else if constexpr (std::is_same_v<A, uint32_t*>) {
        return Type::OutU32;
    } else {
        static_assert(sizeof(A) == 0, "an argument type the console cannot pass");
    }
}

template <class A>
A pass(Value& v) {
    if constexpr (std::is_same_v<A, double>) {
        return v.real;
    } else if constexpr (std::is_same_v<A, int32_t*>) {
        return v.null_pointer ? nullptr : &v.out_i32;
    } else if constexpr (std::is_same_v<A, uint32_t*>) {
        return v.null_pointer ? nullptr : &v.out_u32;
    } else {
        // Integers are stored widened; the low bits are the argument (two's
        // complement for int32_t, as the C conversion gives since C++20).
        return static_cast<A>(static_cast<uint64_t>(v.integer));
    }
}

// The argument and result types of an export, and how to call it through
// a pointer of its own type `Fn`, calling convention included.
template <class Fn, class R, class... A>
struct SignatureOf {
    static_assert(std::is_same_v<R, int32_t> || std::is_same_v<R, uint8_t>,
                  "a result type the console cannot show");
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr bool returns_bool = std::is_same_v<R, uint8_t>;
    static constexpr std::array<Type, sizeof...(A)> types{type_of<A>()...};

    template <std::size_t... I>
    static int64_t call(Fn fn, Value* args, std::index_sequence<I...>) {
        return static_cast<int64_t>(fn(pass<A>(args[I])...));
    }
    static int64_t invoke(void* entry, Value* args) {
        Fn fn;
        static_assert(sizeof fn == sizeof entry);
        std::memcpy(&fn, &entry, sizeof fn);
        return call(fn, args, std::index_sequence_for<A...>{});
    }
};

template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> : SignatureOf<R (*)(A...), R, A...> {};

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the stdcall convention of the exports is part of their type.
template <class R, class... A>
struct Signature<R(KMC_API*)(A...)> : SignatureOf<R(KMC_API*)(A...), R, A...> {};
#endif

// A row: the argument names are checked against the declaration's arity
// while the table is compiled.
template <class F>
consteval Function row(std::string_view family, std::string_view name, std::string_view params,
                       std::string_view summary) {
    using S = Signature<F>;
    Function f;
    f.name = name;
    f.family = family;
    f.summary = summary;
    f.param_text = params;
    std::size_t n = 0, i = 0;
    while (i < params.size()) {
        while (i < params.size() && params[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < params.size() && params[i] != ' ') ++i;
        if (i > start) {
            if (n == MAX_PARAMS) throw "too many parameters";
            f.params[n++] = params.substr(start, i - start);
        }
    }
    if (n != S::arity) throw "the parameter names do not match the declaration";
    for (std::size_t k = 0; k < S::arity; ++k) f.types[k] = S::types[k];
    f.arity = static_cast<uint8_t>(S::arity);
    f.returns_bool = S::returns_bool;
    f.invoke = &S::invoke;
    return f;
}

#define FN(family, name, params, summary) row<decltype(&::name)>(family, #name, params, summary)

constexpr const char* INIT = "Initialisation";
constexpr const char* ADDRESS = "Card address and library version";
constexpr const char* PORTS = "Port primitives";
constexpr const char* MODES = "Mode settings";
constexpr const char* FILTERS = "Input filters";
constexpr const char* PARAMS = "Motion parameters and soft limits";
constexpr const char* READBACK = "Position, speed and status readback";
constexpr const char* DRIVES = "Single-axis drives and stops";
constexpr const char* INTERP = "Interpolation and vector speed";
constexpr const char* STEP = "Single-step interpolation";
constexpr const char* MANUAL = "Manual pulse-generator mode";
constexpr const char* PROFILE = "Speed-profile moves";
constexpr const char* IN_TRIG = "Input-triggered actions";
constexpr const char* COMP_TRIG = "Compare-triggered actions";
constexpr const char* LATCH = "Position latch";
constexpr const char* HOMING = "Hardware homing";
constexpr const char* DIO = "Digital I/O";

constexpr const char* SYM_MOVE = "card axis pulses startv speed acc_time acac ad_mode";
constexpr const char* SYM_LINE2 = "card axis1 axis2 end1 end2 startv speed acc_time acac ad_mode";
constexpr const char* UNSYM_LINE2 =
    "card axis1 axis2 end1 end2 startv speed acc_time dec_time acac ad_mode";
constexpr const char* SYM_LINE3 =
    "card axis1 axis2 axis3 end1 end2 end3 startv speed acc_time acac ad_mode";
constexpr const char* UNSYM_LINE3 =
    "card axis1 axis2 axis3 end1 end2 end3 startv speed acc_time dec_time acac ad_mode";
constexpr const char* SYM_ARC =
    "card axis1 axis2 end1 end2 center1 center2 arc_direction startv speed acc_time acac ad_mode";
constexpr const char* UNSYM_ARC =
    "card axis1 axis2 end1 end2 center1 center2 arc_direction startv speed acc_time dec_time "
    "acac ad_mode";

constexpr Function TABLE[] = {
    FN(INIT, kmc2615_initial, "", "find and reset the cards; returns how many were found"),
    FN(INIT, kmc2615_end, "", "does nothing; the cards keep running"),

    FN(ADDRESS, get_address, "card base", "the I/O base port of a card"),
    FN(ADDRESS, get_lib_vision, "version", "the library version number"),

    FN(PORTS, GetPortVal, "port value size", "read a port of 1, 2 or 4 bytes"),
    FN(PORTS, SetPortVal, "port value size", "write a port of 1, 2 or 4 bytes"),

    FN(MODES, set_stop0_mode, "card axis setting1 setting2",
       "STOP0 input: enable, level (1 active high)"),
    FN(MODES, set_stop1_mode, "card axis setting1 setting2",
       "STOP1 input: enable, level (1 active high)"),
    FN(MODES, set_stop2_mode, "card axis setting1 setting2",
       "STOP2 input: enable, level (1 active high)"),
    FN(MODES, set_pulse_mode, "card axis setting1 setting2 setting3", "pulse output format"),
    FN(MODES, set_limit_mode, "card axis setting1 logic",
       "limits: 1 decelerating stop; logic 1 active high"),
    FN(MODES, set_softlimit_mode1, "card axis mode", "soft limit +: on/off"),
    FN(MODES, set_softlimit_mode2, "card axis mode", "soft limit -: on/off"),
    FN(MODES, set_softlimit_mode3, "card axis mode", "soft limits compare the actual position"),
    FN(MODES, set_inpos_mode, "card axis setting1 setting2", "in-position input: enable, level"),
    FN(MODES, set_alarm_mode, "card axis setting1 setting2", "alarm input: enable, level"),
    FN(MODES, set_actualcount_mode, "card axis setting1 setting2 setting3",
       "actual position counter: reverse, input setting"),
    FN(MODES, set_ad_mode, "card axis mode", "0 linear, 1 S-curve acceleration"),
    FN(MODES, set_dec1_mode, "card axis mode", "0 decelerate with acc, 1 with dec"),
    FN(MODES, set_dec2_mode, "card axis mode", "0 automatic, 1 manual deceleration point"),
    FN(MODES, set_circle_mode, "card axis mode", "circle setting of the axis"),

    FN(FILTERS, set_input_filter, "card axis group enable", "input filter of group 1..4 on/off"),
    FN(FILTERS, set_filter_time, "card axis time", "input filter time code 1..8"),

    FN(PARAMS, set_range, "card axis value", "range: multiplier 8000000 / range"),
    FN(PARAMS, set_acac, "card axis value", "acceleration rate (S-curve jerk)"),
    FN(PARAMS, set_acc, "card axis value", "acceleration"),
    FN(PARAMS, set_dec, "card axis value", "deceleration"),
    FN(PARAMS, set_startv, "card axis value", "start speed"),
    FN(PARAMS, set_speed, "card axis value", "drive speed"),
    FN(PARAMS, set_command_pos, "card axis value", "load the command position"),
    FN(PARAMS, set_actual_pos, "card axis value", "load the actual position"),
    FN(PARAMS, set_comp1, "card axis value", "load compare register 1"),
    FN(PARAMS, set_comp2, "card axis value", "load compare register 2"),
    FN(PARAMS, set_dec_pos, "card axis value", "manual deceleration point"),
    FN(PARAMS, disable_soft_limit, "card axis", "switch both soft limits off"),
    FN(PARAMS, enable_soft_limit, "card axis mode", "switch both soft limits on"),
    FN(PARAMS, set_soft_limit, "card axis limit1 limit2", "soft limit positions + and -"),

    FN(READBACK, get_command_pos, "card axis pos", "command position"),
    FN(READBACK, get_actual_pos, "card axis pos", "actual position"),
    FN(READBACK, get_speed, "card axis speed", "current speed"),
    FN(READBACK, get_ad, "card axis ad", "current acceleration"),
    FN(READBACK, get_status, "card axis status", "0 once the axis is idle"),
    FN(READBACK, get_stopdata, "card axis stopdata", "why the last drive ended"),
    FN(READBACK, get_inp_status, "card status", "an interpolation is running"),
    FN(READBACK, get_inp_status2, "card status", "a stepped interpolation waits for a step"),

    FN(DRIVES, pmove, "card axis pulses", "fixed-pulse drive; the sign is the direction"),
    FN(DRIVES, continue_move, "card axis direction", "continuous drive: 0 plus, else minus"),
    FN(DRIVES, dec_stop, "card axis", "stop with deceleration"),
    FN(DRIVES, sudden_stop, "card axis", "stop at once"),
    FN(DRIVES, stop_axis, "card axis stop_mode", "0 sudden, else decelerating stop"),
    FN(DRIVES, stop_all, "card stop_mode", "stop all four axes"),

    FN(INTERP, inp_move2, "card axis1 axis2 end1 end2", "two-axis line, relative end point"),
    FN(INTERP, inp_move3, "card axis1 axis2 axis3 end1 end2 end3", "three-axis line"),
    FN(INTERP, inp_cw_arc, "card axis1 axis2 end1 end2 center1 center2",
       "clockwise arc; end = start makes a full circle"),
    FN(INTERP, inp_ccw_arc, "card axis1 axis2 end1 end2 center1 center2", "counter-clockwise arc"),
    FN(INTERP, set_vector_speed, "card enable", "constant vector speed on/off"),
    FN(INTERP, inp_dec_enable, "card", "decelerate at the end of a path"),
    FN(INTERP, inp_dec_disable, "card", "no deceleration at the end of a path"),

    FN(STEP, inp_step_command2, "card axis1 axis2 end1 end2",
       "two-axis line, one step per command"),
    FN(STEP, inp_step_command3, "card axis1 axis2 axis3 end1 end2 end3",
       "three-axis line, one step per command"),
    FN(STEP, inp_step_signal2, "card axis1 axis2 end1 end2", "two-axis line, one step per signal"),
    FN(STEP, inp_step_signal3, "card axis1 axis2 axis3 end1 end2 end3",
       "three-axis line, one step per signal"),
    FN(STEP, inp_step_move, "card", "make one step"),
    FN(STEP, inp_step_stop, "card axis", "end a stepped interpolation"),

    FN(MANUAL, manual_pmove, "card axis pulses", "handwheel: each count moves `pulses`"),
    FN(MANUAL, manual_continue, "card axis", "handwheel: each count moves one pulse"),
    FN(MANUAL, manual_disable, "card axis", "leave manual mode"),

    FN(PROFILE, set_symmetry_speed, "card axis startv speed acc_time acac ad_mode",
       "profile from an acceleration time"),
    FN(PROFILE, set_unsymmetry_speed, "card axis startv speed acc_time dec_time acac ad_mode",
       "profile from acceleration and deceleration times"),
    FN(PROFILE, symmetry_relative_move, SYM_MOVE, "move by pulses"),
    FN(PROFILE, symmetry_absolute_move, "card axis target startv speed acc_time acac ad_mode",
       "move to target"),
    FN(PROFILE, unsymmetry_relative_move,
       "card axis pulses startv speed acc_time dec_time acac ad_mode", "move by pulses"),
    FN(PROFILE, unsymmetry_absolute_move,
       "card axis target startv speed acc_time dec_time acac ad_mode", "move to target"),
    FN(PROFILE, symmetry_relative_line2, SYM_LINE2, "two-axis line by distances"),
    FN(PROFILE, symmetry_absolute_line2, SYM_LINE2, "two-axis line to a point"),
    FN(PROFILE, unsymmetry_relative_line2, UNSYM_LINE2, "two-axis line by distances"),
    FN(PROFILE, unsymmetry_absolute_line2, UNSYM_LINE2, "two-axis line to a point"),
    FN(PROFILE, symmetry_relative_line3, SYM_LINE3, "three-axis line by distances"),
    FN(PROFILE, symmetry_absolute_line3, SYM_LINE3, "three-axis line to a point"),
    FN(PROFILE, unsymmetry_relative_line3, UNSYM_LINE3, "three-axis line by distances"),
    FN(PROFILE, unsymmetry_absolute_line3, UNSYM_LINE3, "three-axis line to a point"),
    FN(PROFILE, symmetry_relative_arc, SYM_ARC, "arc, relative end and centre; 0 cw, else ccw"),
    FN(PROFILE, symmetry_absolute_arc, SYM_ARC, "arc, absolute end and centre"),
    FN(PROFILE, unsymmetry_relative_arc, UNSYM_ARC, "arc, relative end and centre"),
    FN(PROFILE, unsymmetry_absolute_arc, UNSYM_ARC, "arc, absolute end and centre"),

    FN(IN_TRIG, set_in_move1,
       "card trigger_axis action_axis1 trigger_pulses pulses1 input_event trigger_moves",
       "on the trigger input, drive one axis"),
    FN(IN_TRIG, set_in_move2,
       "card trigger_axis action_axis1 action_axis2 trigger_pulses pulses1 pulses2 input_event "
       "trigger_moves",
       "on the trigger input, drive two axes"),
    FN(IN_TRIG, set_in_move3,
       "card trigger_axis action_axis1 action_axis2 action_axis3 trigger_pulses pulses1 pulses2 "
       "pulses3 input_event trigger_moves",
       "on the trigger input, drive three axes"),
    FN(IN_TRIG, set_in_stop1, "card trigger_axis action_axis1 input_event exclude_trigger",
       "on the trigger input, stop one axis"),
    FN(IN_TRIG, set_in_stop2,
       "card trigger_axis action_axis1 action_axis2 input_event exclude_trigger",
       "on the trigger input, stop two axes"),
    FN(IN_TRIG, set_in_stop3, "card trigger_axis input_event exclude_trigger",
       "on the trigger input, stop the other axes"),

    FN(COMP_TRIG, set_comp_pmove1,
       "card trigger_axis action_axis1 compare_value pulses1 compare_register compare_event",
       "on a compare event, drive one axis"),
    FN(COMP_TRIG, set_comp_pmove2,
       "card trigger_axis action_axis1 action_axis2 compare_value pulses1 pulses2 "
       "compare_register compare_event",
       "on a compare event, drive two axes"),
    FN(COMP_TRIG, set_comp_pmove3,
       "card trigger_axis action_axis1 action_axis2 action_axis3 compare_value pulses1 pulses2 "
       "pulses3 compare_register compare_event",
       "on a compare event, drive three axes"),
    FN(COMP_TRIG, set_comp_stop1,
       "card trigger_axis action_axis1 compare_value compare_register compare_event "
       "exclude_trigger",
       "on a compare event, stop one axis"),
    FN(COMP_TRIG, set_comp_stop2,
       "card trigger_axis action_axis1 action_axis2 compare_value compare_register "
       "compare_event exclude_trigger",
       "on a compare event, stop two axes"),
    FN(COMP_TRIG, set_comp_stop3,
       "card trigger_axis compare_value compare_register compare_event exclude_trigger",
       "on a compare event, stop the other axes"),

    FN(LATCH, set_lock_position, "card axis latch_select input_event",
       "latch a position on the trigger input"),
    FN(LATCH, get_lock_position, "card axis pos", "the latched position"),
    FN(LATCH, get_lock_status, "card axis status", "1 once a position has been latched"),

    FN(HOMING, set_home_mode,
       "card axis home_value step1_input step2_input step3_input step4_enable step1_dir "
       "step2_dir step3_dir step4_dir home_option step4_pulses",
       "homing steps; -1 leaves a step out"),
    FN(HOMING, home, "card axis", "start homing"),
    FN(HOMING, get_home_status, "card axis driving home_state", "homing progress"),
    FN(HOMING, get_home_error, "card axis error_bits", "why homing failed"),
    FN(HOMING, clear_home_error, "card axis", "clear the homing error"),

    FN(DIO, read_bit, "card bit", "input 0..34: returns 0 or 1"),
    FN(DIO, write_bit, "card bit value", "set or clear output 0..31"),
    FN(DIO, get_out, "card bit", "the value last written to an output"),
};

#undef FN

static_assert(std::size(TABLE) == 108, "the library exports 108 functions");

}  // namespace

std::span<const Function> functions() {
    return TABLE;
}

const Function* find_function(std::string_view name) {
    for (const Function& f : TABLE)
        if (f.name == name) return &f;
    return nullptr;
}

std::size_t index_of(const Function& f) {
    return static_cast<std::size_t>(&f - TABLE);
}

const char* type_name(Type t) {
    switch (t) {
    case Type::I32:
        return "int32";
    case Type::U32:
        return "uint32";
    case Type::U16:
        return "uint16";
    case Type::U8:
        return "uint8";
    case Type::F64:
        return "double";
    case Type::OutI32:
        return "int32 result";
    case Type::OutU32:
        return "uint32 result";
    }
    return "?";
}

}  // namespace kmc::console
