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
    // ---- mode settings, input filters
    // ---- motion parameters, soft limits
    // ---- readback
    // ---- drives and stops
    // ---- interpolation, stepping, manual mode, speed profiles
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
