// The card's homing sequence for one axis, and its manual (handwheel) modes:
// the rules alone, over the settings the card holds; the card runs the
// drives they ask for on its clock.
//
// Homing, as set up in the axis's WR1 levels and the high word of its
// extended configuration:
//   step 1: drive at V until STOP0 is at its level (WR1 bit 0), then stop
//           with deceleration (at once when V <= SV);
//   step 2: drive at the homing speed until STOP1 is at its level (bit 2);
//   step 3: drive at the homing speed until STOP2 is at its level (bit 4);
//   step 4: a fixed drive of the loaded count at V.
// Each used step runs in its direction (high-word bit 1 = minus); an input
// already at its level completes its step at once; high-word bit 8 clears
// both position counters at the end. A limit met in the direction of travel
// ends the sequence with the limit error.
#pragma once

#include <cstdint>

#include "core/registers.h"

namespace kmc::sim {

// The homing set-up's bits of each step, from the register map.
inline constexpr uint16_t HOME_STEP_USED[4] = {EXT_HI_HOME_STEP1, EXT_HI_HOME_STEP2,
                                               EXT_HI_HOME_STEP3, EXT_HI_HOME_STEP4};
inline constexpr uint16_t HOME_STEP_MINUS[4] = {EXT_HI_HOME_STEP1_DIR, EXT_HI_HOME_STEP2_DIR,
                                                EXT_HI_HOME_STEP3_DIR, EXT_HI_HOME_STEP4_DIR};
inline constexpr uint16_t HOME_INPUT_LEVEL[3] = {WR1_STOP0_LEVEL, WR1_STOP1_LEVEL, WR1_STOP2_LEVEL};

struct HomeStep {
    int number = 0;           // 1..4; 0 when the sequence is over
    int dir = 0;              // +1 plus, -1 minus
    bool fixed = false;       // step 4: a fixed drive of the loaded count
    int input = 0;            // steps 1-3: the STOP input watched (0, 1, 2)
    bool level = false;       // the level that completes the step (true = high)
    bool home_speed = false;  // steps 2 and 3 run at the homing speed, the others at V
    bool decelerate = false;  // step 1 stops on its input with deceleration
};

class Homing {
public:
    // Starts a sequence with the axis's WR1 and extended high word; false
    // (and nothing running) when no step is used.
    bool start(uint16_t wr1, uint16_t ext_hi);
    bool active() const { return step_.number != 0; }
    const HomeStep& step() const { return step_; }

    // The current step has completed (its input found, its fixed drive
    // done): moves to the next used step; false when the sequence is over,
    // which is then a success (see finish()).
    bool advance();

    // Ends the sequence. `limit`: it met a limit in its direction of travel;
    // `aborted`: something else ended it (a stop command, an emergency
    // stop, an alarm). Returns whether the positions are to be cleared (a
    // successful end with high-word bit 8).
    bool finish(bool limit, bool aborted);

    // Status bits and the clear command.
    bool error() const { return error_; }
    bool limit_error() const { return limit_error_; }
    void clear_error() { error_ = limit_error_ = false; }
    void reset() { *this = Homing{}; }

private:
    bool enter(int from);  // the first used step >= from

    uint16_t wr1_ = 0, hi_ = 0;
    HomeStep step_;
    bool error_ = false, limit_error_ = false;
};

// What handwheel counts do to an axis: in continuous mode one pulse per
// count (in the count's direction); in fixed mode, when the axis is idle, a
// fixed drive of the loaded count, its direction the count's sign times the
// handwheel's. Nothing otherwise.
struct HandwheelAction {
    enum Kind : uint8_t { none, pulses, fixed_drive } kind = none;
    int dir = 0;         // +1 plus, -1 minus
    uint32_t count = 0;  // pulses, or the fixed drive's count
};
HandwheelAction handwheel(uint16_t wr3, bool idle, int32_t loaded, int32_t counts);

}  // namespace kmc::sim
