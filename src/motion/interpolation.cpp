// Linear and circular interpolation, stepped or run through. Every start
// function is one sequence, start_path(), told by a PathKind: WR5 names the
// group's axes, the ranges and end points follow (the centre for arcs), and
// the bare interpolation command starts the path on the axes of WR5.
#include "motion/interpolation.h"
#include "core/frame.h"
#include "kmc2615.h"
#include "motion/drive.h"

namespace kmc {
namespace {

constexpr int32_t MAX_GROUP = 3;

struct PathKind {
    int32_t axes;       // 2 or 3
    uint16_t step_bit;  // WR5 stepping bit, or 0 to run the path through
    Cmd command;        // written with no axis bits
    bool arc;           // centres follow the end points; never skipped
};

constexpr PathKind LINE2{2, 0, CMD_LINE2, false};
constexpr PathKind LINE3{3, 0, CMD_LINE3, false};
constexpr PathKind CW_ARC{2, 0, CMD_CW_ARC, true};
constexpr PathKind CCW_ARC{2, 0, CMD_CCW_ARC, true};
constexpr PathKind STEP_COMMAND2{2, WR5_STEP_BY_COMMAND, CMD_LINE2, false};
constexpr PathKind STEP_COMMAND3{3, WR5_STEP_BY_COMMAND, CMD_LINE3, false};
constexpr PathKind STEP_SIGNAL2{2, WR5_STEP_BY_SIGNAL, CMD_LINE2, false};
constexpr PathKind STEP_SIGNAL3{3, WR5_STEP_BY_SIGNAL, CMD_LINE3, false};

// The group in argument order: axis[i] owns end[i] and center[i].
struct PathArgs {
    int32_t axis[MAX_GROUP];
    int32_t end[MAX_GROUP];
    int32_t center[2];
};

bool all_ends_zero(const PathKind& kind, const PathArgs& a) {
    for (int32_t i = 0; i < kind.axes; ++i) {
        if (a.end[i] != 0) return false;
    }
    return true;
}

uint16_t mode_word(const PathKind& kind, const PathArgs& a, bool vector) {
    uint32_t word = kind.step_bit;
    for (int32_t i = 0; i < kind.axes; ++i) {
        word |= static_cast<uint32_t>(a.axis[i] - 1)
                << (static_cast<uint32_t>(i) * WR5_AXIS_FIELD_WIDTH);
    }
    if (vector) word |= WR5_CONSTANT_VECTOR;
    return static_cast<uint16_t>(word);
}

void send_range(const LockedCard& c, int32_t axis, int32_t range) {
    c.io.command_with_data(Axis(axis), CMD_RANGE, range);
}

// Plain mode: every axis its own range, in argument order. Constant vector
// speed: the lowest-numbered axis sends its range R first; the others, in
// argument order, get R x 1.414 and then R x 1.732.
void send_ranges(const LockedCard& c, const PathKind& kind, const PathArgs& a, bool vector) {
    if (!vector) {
        for (int32_t i = 0; i < kind.axes; ++i) resend_range(c, Axis(a.axis[i]));
        return;
    }
    int32_t base = 0;
    for (int32_t i = 1; i < kind.axes; ++i) {
        if (a.axis[i] < a.axis[base]) base = i;
    }
    const int32_t r = c.axis_shadow(Axis(a.axis[base])).range;
    send_range(c, a.axis[base], r);
    constexpr int32_t SCALES[] = {RANGE_SCALE_SECOND, RANGE_SCALE_THIRD};
    int32_t scaled = 0;
    for (int32_t i = 0; i < kind.axes; ++i) {
        if (i != base) send_range(c, a.axis[i], scaled_range(r, SCALES[scaled++]));
    }
}

int32_t start_path(const PathKind& kind, int32_t card, const PathArgs& a) {
    if (!valid_card(card) || !valid_axis_group(a.axis, kind.axes)) return RESULT_INVALID;
    // A line to where it stands is no motion: nothing reaches the card.
    if (!kind.arc && all_ends_zero(kind, a)) return RESULT_OK;
    return card_call(card, [&](LockedCard& c) {
        const bool vector = g_state.vector_mode != 0;
        c.io.write(WR5, mode_word(kind, a, vector));
        send_ranges(c, kind, a, vector);
        for (int32_t i = 0; i < kind.axes; ++i) {
            c.io.command_with_data(Axis(a.axis[i]), CMD_PULSES, a.end[i]);
        }
        if (kind.arc) {
            c.io.command_with_data(Axis(a.axis[0]), CMD_CENTER, a.center[0]);
            c.io.command_with_data(Axis(a.axis[1]), CMD_CENTER, a.center[1]);
        }
        c.io.issue_command(NO_AXIS, kind.command);
        return RESULT_OK;
    });
}

// A card-wide interpolation command with no data and no axis bits.
int32_t card_command(int32_t card, Cmd code) {
    return card_call(card, [code](LockedCard& c) {
        c.io.issue_command(NO_AXIS, code);
        return RESULT_OK;
    });
}

}  // namespace
}  // namespace kmc

using namespace kmc;

extern "C" int32_t KMC_API inp_move2(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                     int32_t end2) {
    return start_path(LINE2, card, {{axis1, axis2}, {end1, end2}, {}});
}

extern "C" int32_t KMC_API inp_move3(int32_t card, int32_t axis1, int32_t axis2, int32_t axis3,
                                     int32_t end1, int32_t end2, int32_t end3) {
    return start_path(LINE3, card, {{axis1, axis2, axis3}, {end1, end2, end3}, {}});
}

extern "C" int32_t KMC_API inp_cw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                      int32_t end2, int32_t center1, int32_t center2) {
    return start_path(CW_ARC, card, {{axis1, axis2}, {end1, end2}, {center1, center2}});
}

extern "C" int32_t KMC_API inp_ccw_arc(int32_t card, int32_t axis1, int32_t axis2, int32_t end1,
                                       int32_t end2, int32_t center1, int32_t center2) {
    return start_path(CCW_ARC, card, {{axis1, axis2}, {end1, end2}, {center1, center2}});
}

extern "C" int32_t KMC_API set_vector_speed(int32_t card, int32_t enable) {
    return card_call(card, [enable](LockedCard&) {
        g_state.vector_mode = enable != 0 ? 1 : 0;
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API inp_dec_enable(int32_t card) {
    return card_command(card, CMD_INP_DEC_ENABLE);
}

extern "C" int32_t KMC_API inp_dec_disable(int32_t card) {
    return card_command(card, CMD_INP_DEC_DISABLE);
}

extern "C" int32_t KMC_API inp_step_command2(int32_t card, int32_t axis1, int32_t axis2,
                                             int32_t end1, int32_t end2) {
    return start_path(STEP_COMMAND2, card, {{axis1, axis2}, {end1, end2}, {}});
}

extern "C" int32_t KMC_API inp_step_command3(int32_t card, int32_t axis1, int32_t axis2,
                                             int32_t axis3, int32_t end1, int32_t end2,
                                             int32_t end3) {
    return start_path(STEP_COMMAND3, card, {{axis1, axis2, axis3}, {end1, end2, end3}, {}});
}

extern "C" int32_t KMC_API inp_step_signal2(int32_t card, int32_t axis1, int32_t axis2,
                                            int32_t end1, int32_t end2) {
    return start_path(STEP_SIGNAL2, card, {{axis1, axis2}, {end1, end2}, {}});
}

extern "C" int32_t KMC_API inp_step_signal3(int32_t card, int32_t axis1, int32_t axis2,
                                            int32_t axis3, int32_t end1, int32_t end2,
                                            int32_t end3) {
    return start_path(STEP_SIGNAL3, card, {{axis1, axis2, axis3}, {end1, end2, end3}, {}});
}

extern "C" int32_t KMC_API inp_step_move(int32_t card) {
    return card_command(card, CMD_STEP);
}

// Stops the named axis at once and clears the mode register: axis fields,
// constant vector speed and stepping.
extern "C" int32_t KMC_API inp_step_stop(int32_t card, int32_t axis) {
    return axis_call(card, axis, [](LockedCard& c, Axis a) {
        c.io.issue_command(a, CMD_SUDDEN_STOP);
        c.io.write(WR5, WR5_OFF);
        return RESULT_OK;
    });
}
