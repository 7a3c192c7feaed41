// Every export of KMC2615.dll with its stdcall argument list and its result
// when called before kmc2615_initial (no card found yet). Argument letters:
//   i  a 32-bit integer, passed as 0
//   p  a pointer to a 32-bit scratch integer
//   d  a double, passed as 0.5 (8 bytes on the stack)
// The callee must remove 4 bytes per i or p and 8 per d.
#pragma once

#include <cstdint>

struct ExportRow {
    const char* name;
    const char* args;
    int32_t before_initial;
};

inline constexpr ExportRow EXPORT_ROWS[] = {
    // ---- initialisation (C calling convention: the caller removes nothing)
    {"kmc2615_end", "", 0},
    // ---- card address, version
    {"get_address", "ip", 0},
    {"get_lib_vision", "p", 0},
    // ---- port primitives (port 0, size 0: a 32-bit in/out; they return 1)
    {"_GetPortVal@12", "ipi", 1},
    {"_SetPortVal@12", "iii", 1},
    // ---- mode settings, input filters
    {"set_stop0_mode", "iiii", 1},
    {"set_stop1_mode", "iiii", 1},
    {"set_stop2_mode", "iiii", 1},
    {"set_pulse_mode", "iiiii", 1},
    {"set_limit_mode", "iiii", 1},
    {"set_softlimit_mode1", "iii", 1},
    {"set_softlimit_mode2", "iii", 1},
    {"set_softlimit_mode3", "iii", 1},
    {"set_inpos_mode", "iiii", 1},
    {"set_alarm_mode", "iiii", 1},
    {"set_actualcount_mode", "iiiii", 1},
    {"set_ad_mode", "iii", 1},
    {"set_dec1_mode", "iii", 1},
    {"set_dec2_mode", "iii", 1},
    {"set_circle_mode", "iii", 1},
    {"set_input_filter", "iiii", 1},
    {"set_filter_time", "iii", 1},
    // ---- motion parameters, soft limits
    {"set_range", "iii", 1},
    {"set_acac", "iii", 1},
    {"set_acc", "iii", 1},
    {"set_dec", "iii", 1},
    {"set_startv", "iii", 1},
    {"set_speed", "iii", 1},
    {"set_command_pos", "iii", 1},
    {"set_actual_pos", "iii", 1},
    {"set_comp1", "iii", 1},
    {"set_comp2", "iii", 1},
    {"set_dec_pos", "iii", 1},
    {"disable_soft_limit", "ii", 1},
    {"enable_soft_limit", "iii", 1},
    {"set_soft_limit", "iiii", 1},
    // ---- readback
    {"get_command_pos", "iip", 1},
    {"get_actual_pos", "iip", 1},
    {"get_speed", "iip", 1},
    {"get_ad", "iip", 1},
    {"get_status", "iip", 1},
    {"get_stopdata", "iip", 1},
    {"get_inp_status", "ip", 1},
    {"get_inp_status2", "ip", 1},
    // ---- drives and stops
    {"pmove", "iii", 1},
    {"continue_move", "iii", 1},
    {"dec_stop", "ii", 1},
    {"sudden_stop", "ii", 1},
    {"stop_axis", "iii", 1},
    {"stop_all", "ii", 1},
    // ---- interpolation, stepping, manual mode, speed profiles
    {"inp_move2", "iiiii", 1},
    {"inp_move3", "iiiiiii", 1},
    {"inp_cw_arc", "iiiiiii", 1},
    {"inp_ccw_arc", "iiiiiii", 1},
    {"set_vector_speed", "ii", 1},
    {"inp_dec_enable", "i", 1},
    {"inp_dec_disable", "i", 1},
    {"inp_step_command2", "iiiii", 1},
    {"inp_step_command3", "iiiiiii", 1},
    {"inp_step_signal2", "iiiii", 1},
    {"inp_step_signal3", "iiiiiii", 1},
    {"inp_step_move", "i", 1},
    {"inp_step_stop", "ii", 1},
    {"manual_pmove", "iii", 1},
    {"manual_continue", "ii", 1},
    {"manual_disable", "ii", 1},
    {"set_symmetry_speed", "iiiidii", 1},
    {"set_unsymmetry_speed", "iiiiddii", 1},
    {"symmetry_relative_move", "iiiiidii", 1},
    {"symmetry_absolute_move", "iiiiidii", 1},
    {"unsymmetry_relative_move", "iiiiiddii", 1},
    {"unsymmetry_absolute_move", "iiiiiddii", 1},
    {"symmetry_relative_line2", "iiiiiiidii", 1},
    {"symmetry_absolute_line2", "iiiiiiidii", 1},
    {"unsymmetry_relative_line2", "iiiiiiiddii", 1},
    {"unsymmetry_absolute_line2", "iiiiiiiddii", 1},
    {"symmetry_relative_line3", "iiiiiiiiidii", 1},
    {"symmetry_absolute_line3", "iiiiiiiiidii", 1},
    {"unsymmetry_relative_line3", "iiiiiiiiiddii", 1},
    {"unsymmetry_absolute_line3", "iiiiiiiiiddii", 1},
    {"symmetry_relative_arc", "iiiiiiiiiidii", 1},
    {"symmetry_absolute_arc", "iiiiiiiiiidii", 1},
    {"unsymmetry_relative_arc", "iiiiiiiiiiddii", 1},
    {"unsymmetry_absolute_arc", "iiiiiiiiiiddii", 1},
    // ---- triggered actions, latch, homing
    {"set_in_move1", "iiiiiii", 1},
    {"set_in_move2", "iiiiiiiii", 1},
    {"set_in_move3", "iiiiiiiiiii", 1},
    {"set_in_stop1", "iiiii", 1},
    {"set_in_stop2", "iiiiii", 1},
    {"set_in_stop3", "iiii", 1},
    {"set_comp_pmove1", "iiiiiii", 1},
    {"set_comp_pmove2", "iiiiiiiii", 1},
    {"set_comp_pmove3", "iiiiiiiiiii", 1},
    {"set_comp_stop1", "iiiiiii", 1},
    {"set_comp_stop2", "iiiiiiii", 1},
    {"set_comp_stop3", "iiiiii", 1},
    {"set_lock_position", "iiii", 1},
    {"get_lock_position", "iip", 1},
    {"get_lock_status", "iip", 1},
    {"set_home_mode", "iiiiiiiiiiiii", 1},
    {"home", "ii", 1},
    {"get_home_status", "iipp", 1},
    {"get_home_error", "iip", 1},
    {"clear_home_error", "ii", 1},
    // ---- digital I/O
    {"read_bit", "ii", -1},
    {"write_bit", "iii", -1},
    {"get_out", "ii", -1},
};
