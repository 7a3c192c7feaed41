// The soft-limit rule of an axis, in one direction: moving plus the compared
// position stops on reaching COMP1 (position >= COMP1), moving minus on
// reaching COMP2 (position <= COMP2), each while enabled in WR2.
//
// Planning asks the counters one kind of question, when (int32)position >=
// threshold turns `want`. Position <= COMP2 is position >= COMP2 + 1 turning
// false; with COMP2 at INT32_MAX there is no such threshold, and the limit is
// reached at every position.
#pragma once

#include <cstdint>

#include "core/registers.h"
#include "sim/axis.h"

namespace kmc::sim {

class SoftLimit {
public:
    // The limit for a motion in `dir` (+1 plus, -1 minus).
    SoftLimit(uint16_t wr2, int32_t comp1, int32_t comp2, int dir)
        : plus_(dir > 0),
          enabled_((wr2 & (dir > 0 ? WR2_SLMT_PLUS : WR2_SLMT_MINUS)) != 0),
          value_(dir > 0 ? comp1 : comp2) {}

    bool enabled() const { return enabled_; }
    // Reached at this position.
    bool reached(int32_t pos) const { return enabled_ && (plus_ ? pos >= value_ : pos <= value_); }
    // Reached at every position (an enabled minus limit at INT32_MAX).
    bool always() const { return enabled_ && !plus_ && value_ == INT32_MAX; }
    // The question for the counters, when the limit is enabled and not
    // always reached.
    int32_t threshold() const { return plus_ ? value_ : value_ + 1; }
    bool want() const { return plus_; }
    // Unit steps of the compared counter, `step` (+1, -1) each, from p until
    // the limit is reached: 0 when it is, UINT64_MAX when it never is.
    uint64_t steps_until(uint32_t p, int step) const {
        if (!enabled_) return UINT64_MAX;
        if (always()) return 0;
        return steps_until_at_least(p, step, threshold(), want());
    }

private:
    bool plus_;
    bool enabled_;
    int32_t value_;
};

}  // namespace kmc::sim
