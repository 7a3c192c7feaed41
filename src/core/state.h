// Process-wide state shared by every exported function: the card table, the
// shadows of the card's write-only registers, the output record and the
// limit logic levels. All of it is zero at load and constant-initialised.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/card_facts.h"

namespace kmc {

inline constexpr int32_t MAX_CARDS = 16;
inline constexpr int32_t AXES = 4;
inline constexpr int32_t OUTPUT_BITS = 32;

inline constexpr int32_t DEFAULT_RANGE = RANGE_MAX;  // the highest range, multiplier 1
inline constexpr uint16_t DEFAULT_WR1 = 0x0000;
inline constexpr uint16_t DEFAULT_WR2 = 0x0040;
inline constexpr uint16_t DEFAULT_WR3 = 0x0000;
inline constexpr uint16_t DEFAULT_WR4 = 0x0000;
inline constexpr uint16_t DEFAULT_EXT_LO = 0x0001;
inline constexpr uint16_t DEFAULT_EXT_HI = 0x0000;

// What the library last wrote to one axis's write-only registers.
struct AxisShadow {
    int32_t range;
    uint16_t wr1;
    uint16_t wr2;
    uint16_t wr3;
    uint16_t ext_lo;
    uint16_t ext_hi;
};

// Logic levels of the plus and minus limit inputs, as set_limit_mode set them.
struct LimitLogic {
    int32_t plus;
    int32_t minus;
};

struct CardShadow {
    AxisShadow axis[AXES];  // index axis - 1
    LimitLogic limit_logic[AXES];
    uint16_t out_reg;  // WR4
};

struct LibraryState {
    // Read without the lock by validation; written only by kmc2615_initial.
    std::atomic<int32_t> card_count;
    // Read without the lock by get_address.
    std::atomic<uint32_t> card_base[MAX_CARDS];
    // Read without the lock by get_out.
    std::atomic<int32_t> out_bits[MAX_CARDS][OUTPUT_BITS];
    // Under card_lock.
    CardShadow cards[MAX_CARDS];
    int32_t vector_mode;
};

extern LibraryState g_state;

}  // namespace kmc
