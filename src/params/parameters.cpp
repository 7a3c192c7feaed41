// The motion parameters of one axis: each is clamped to what the card
// accepts (upper bound first) and sent with its command. Only the range is
// also kept, in the axis's shadow, because every drive sends it again.
// The soft-limit functions are built from the exported settings and
// parameters, each taking card_lock by itself.
#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

enum class Form : uint8_t {
    range,   // 32-bit data, clamped, recorded in the range shadow
    word16,  // 16-bit data (WR6 alone), clamped
    dword,   // 32-bit two's-complement data, as given
};

struct Parameter {
    Cmd code;
    Form form;
    int32_t low;
    int32_t high;
};

constexpr Parameter RANGE{CMD_RANGE, Form::range, KMC_RANGE_MIN, KMC_RANGE_MAX};
constexpr Parameter ACAC{CMD_ACAC, Form::word16, KMC_ACAC_MIN, KMC_ACAC_MAX};
constexpr Parameter ACC{CMD_ACC, Form::word16, KMC_ACC_MIN, KMC_PARAM_MAX};
constexpr Parameter DEC{CMD_DEC, Form::word16, KMC_ACC_MIN, KMC_PARAM_MAX};
constexpr Parameter STARTV{CMD_STARTV, Form::word16, KMC_STARTV_MIN, KMC_PARAM_MAX};
constexpr Parameter SPEED{CMD_SPEED, Form::word16, KMC_SPEED_MIN, KMC_PARAM_MAX};
constexpr Parameter COMMAND_POS{CMD_COMMAND_POS, Form::dword, 0, 0};
constexpr Parameter ACTUAL_POS{CMD_ACTUAL_POS, Form::dword, 0, 0};
constexpr Parameter COMP1{CMD_COMP1, Form::dword, 0, 0};
constexpr Parameter COMP2{CMD_COMP2, Form::dword, 0, 0};
constexpr Parameter DEC_POS{CMD_DEC_POS, Form::dword, 0, 0};

constexpr int32_t clamp(int32_t value, int32_t low, int32_t high) {
    if (value > high) return high;
    if (value < low) return low;
    return value;
}

int32_t set_parameter(const Parameter& p, int32_t card, int32_t axis, int32_t value,
                      bool ok = true) {
    return axis_call(card, axis, ok, [&](LockedCard& c, Axis a) {
        switch (p.form) {
        case Form::range: {
            const int32_t range = clamp(value, p.low, p.high);
            c.axis_shadow(a).range = range;
            c.io.command_with_data(a, p.code, range);
            break;
        }
        case Form::word16:
            c.io.command_with_data16(a, p.code, static_cast<uint16_t>(clamp(value, p.low, p.high)));
            break;
        case Form::dword:
            c.io.command_with_data(a, p.code, value);
            break;
        }
        return RESULT_OK;
    });
}

}  // namespace
}  // namespace kmc

using namespace kmc;

extern "C" int32_t KMC_API set_range(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(RANGE, card, axis, value);
}

extern "C" int32_t KMC_API set_acac(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(ACAC, card, axis, value);
}

extern "C" int32_t KMC_API set_acc(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(ACC, card, axis, value);
}

extern "C" int32_t KMC_API set_dec(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(DEC, card, axis, value);
}

extern "C" int32_t KMC_API set_startv(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(STARTV, card, axis, value);
}

extern "C" int32_t KMC_API set_speed(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(SPEED, card, axis, value);
}

extern "C" int32_t KMC_API set_command_pos(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(COMMAND_POS, card, axis, value);
}

extern "C" int32_t KMC_API set_actual_pos(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(ACTUAL_POS, card, axis, value);
}

extern "C" int32_t KMC_API set_comp1(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(COMP1, card, axis, value);
}

extern "C" int32_t KMC_API set_comp2(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(COMP2, card, axis, value);
}

// A negative deceleration point is refused, not clamped.
extern "C" int32_t KMC_API set_dec_pos(int32_t card, int32_t axis, int32_t value) {
    return set_parameter(DEC_POS, card, axis, value, value >= 0);
}

// The composites hold no lock: each inner call validates, locks and writes
// by itself, and its result is not passed on.

extern "C" int32_t KMC_API disable_soft_limit(int32_t card, int32_t axis) {
    if (!valid_card_axis(card, axis)) return RESULT_INVALID;
    set_softlimit_mode1(card, axis, 0);
    set_softlimit_mode2(card, axis, 0);
    return RESULT_OK;
}

extern "C" int32_t KMC_API enable_soft_limit(int32_t card, int32_t axis, int32_t mode) {
    if (!valid_card_axis(card, axis)) return RESULT_INVALID;
    set_softlimit_mode1(card, axis, 1);
    set_softlimit_mode2(card, axis, 1);
    set_softlimit_mode3(card, axis, mode);
    return RESULT_OK;
}

// Compare register 1 holds the plus limit, compare register 2 the minus one.
extern "C" int32_t KMC_API set_soft_limit(int32_t card, int32_t axis, int32_t limit1,
                                          int32_t limit2) {
    if (!valid_card_axis(card, axis)) return RESULT_INVALID;
    set_comp1(card, axis, limit1);
    set_comp2(card, axis, limit2);
    return RESULT_OK;
}
