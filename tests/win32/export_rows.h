// Every export of KMC2615.dll with its stack words and its result when called
// before kmc2615_initial (no card found yet), from the list of the functions
// written from kmc2615.h (kmc2615_functions.inc). Argument letters:
//   i  a 32-bit integer, passed as 0
//   p  a pointer to a 32-bit scratch integer
//   d  a double, passed as 0.5 (8 bytes on the stack)
// The callee must remove 4 bytes per i or p and 8 per d (kmc2615_initial and
// kmc2615_end, of the C calling convention, take no arguments).
#pragma once

#include <cstdint>
#include <string_view>

#include "kmc2615const.h"

struct ExportRow {
    const char* name;
    const char* args;
    int32_t before_initial;
};

// What a function returns before any card is found, by its documentation
// group: initialisation and library information succeed, the port primitives
// return 1 (true; port 0, size 0 is a 32-bit in/out), the digital I/O refuses
// with its own result and every other function refuses the card.
constexpr int32_t before_initial(std::string_view group) {
    if (group == "init") return KMC_OK;
    if (group == "ports") return 1;
    if (group == "dio") return KMC_IO_INVALID;
    return KMC_INVALID_ARGUMENT;
}

inline constexpr ExportRow EXPORT_ROWS[] = {
#define KMC_FUNCTION(name, exported, group, family, params, letters, summary) \
    {exported, letters, before_initial(group)},
#include "kmc2615_functions.inc"
#undef KMC_FUNCTION
};
