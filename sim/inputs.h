// The inputs of a card: the raw levels the outside world sets (now, or at a
// time still to come), and the levels each axis sees through its input
// filters. A filtered input takes a new raw level only once the level has
// held for the filter time; a level that goes back before then is never
// seen.
#pragma once

#include <cstdint>

#include "kmc2615sim.h"
#include "sim/clock.h"
#include "sim/profile.h"

namespace kmc::sim {

inline constexpr int CARD_AXES = 4;

// An axis's inputs, numbered as the simulator's interface numbers them.
// EMG is one input of the card, seen by every axis.
enum class Input : uint8_t {
    lmt_plus = 0,
    lmt_minus = 1,
    stop0 = 2,
    stop1 = 3,
    stop2 = 4,
    alarm = 5,
    inpos = 6,
    trig = 7,
    in3 = 8,
    in4 = 9,
    in5 = 10,
    in6 = 11,
    emg = 12,
};
inline constexpr int INPUTS = 13;
static_assert(static_cast<int>(Input::lmt_plus) == KMCSIM_IN_LMT_PLUS &&
              static_cast<int>(Input::stop0) == KMCSIM_IN_STOP0 &&
              static_cast<int>(Input::inpos) == KMCSIM_IN_INPOS &&
              static_cast<int>(Input::trig) == KMCSIM_IN_TRIG &&
              static_cast<int>(Input::in6) == KMCSIM_IN_IN6 &&
              static_cast<int>(Input::emg) == KMCSIM_IN_EMG && INPUTS == KMCSIM_IN_EMG + 1);

constexpr Input stop_input(int n) {
    return static_cast<Input>(static_cast<int>(Input::stop0) + n);
}

// A raw level still to come.
struct InputChange {
    double at;
    uint8_t axis;  // 0-based; EMG: 0
    uint8_t input;
    bool level;
};

class InputBank {
public:
    static constexpr int SCHEDULE = 1024;  // changes still to come, per card

    // Every raw input high (EMG released), seen as it is.
    void power_on();
    // The filters off: every axis sees the raw levels, nothing pending.
    void reset();

    bool raw(int axis, Input in) const { return raw_[axis][index(in)]; }
    // As the axis sees the input, after its filter.
    bool level(int axis, Input in) const { return seen_[axis][index(in)]; }

    // A raw level from time t on: the axes (bit axis) whose input it
    // changed, each to be filtered afresh. EMG changes in every axis.
    unsigned set_raw(int axis, Input in, bool level, double t);
    // Brings the axis's view of the input up to date at t with the filter
    // of extended configuration `ext`: true when the axis takes the raw
    // level now, false when it already has it or takes it later.
    bool refilter(int axis, Input in, uint32_t ext, double t);
    // The filtered input takes its raw level, its time having come.
    void take(int axis, int in);

    // A raw level at time `at` still to come: false when the schedule is
    // full. Changes for the same time keep their order.
    bool schedule(int axis, Input in, bool level, double at);
    bool any_scheduled() const { return scheduled_ > 0; }
    const InputChange& first_scheduled() const { return schedule_[first_]; }
    InputChange pop_scheduled();

    // When a filtered input takes its raw level (INF: nothing pending).
    double pending(int axis, int in) const { return pending_[axis][in]; }

private:
    static int index(Input in) { return static_cast<int>(in); }

    bool raw_[CARD_AXES][INPUTS]{};
    double raw_since_[CARD_AXES][INPUTS]{};
    bool seen_[CARD_AXES][INPUTS]{};
    double pending_[CARD_AXES][INPUTS]{};
    InputChange schedule_[SCHEDULE]{};  // sorted by time in [first_, first_ + scheduled_)
    int first_ = 0;
    int scheduled_ = 0;
};

}  // namespace kmc::sim
