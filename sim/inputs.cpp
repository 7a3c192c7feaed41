/*
 * Keeps two levels for each input, the raw one and the one the axis sees, and a time-sorted list
 * of raw changes to come. set_raw records a change and its time; refilter then passes it on at
 * once or sets a pending time, at which take completes it. power_on or reset must come first,
 * because pending_ starts as zeros, which would read as due at time 0.
 */
#include "sim/inputs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/registers.h"

namespace kmc::sim {
namespace {

constexpr double FILTER_UNIT = 2e-6;  // filter time of code c: 2 us x 4^c

// The filter group of each input (extended configuration low word).
uint16_t filter_group(Input in) {
    switch (in) {
    case Input::lmt_plus:
    case Input::lmt_minus:
    case Input::alarm:
    case Input::emg:
        return EXT_LO_FILTER_GROUP1;
    case Input::stop0:
    case Input::stop1:
    case Input::stop2:
        return EXT_LO_FILTER_GROUP2;
    case Input::inpos:
    case Input::in3:
    case Input::in4:
    case Input::in5:
    case Input::in6:
        return EXT_LO_FILTER_GROUP3;
    case Input::trig:
        return EXT_LO_FILTER_GROUP4;
    default:
        return 0;
    }
}

double filter_time(uint32_t ext, Input in) {
    if ((ext & filter_group(in)) == 0) return 0;
    const unsigned code = (ext & EXT_LO_FILTER_TIME_MASK) >> EXT_LO_FILTER_TIME_SHIFT;
    // Code 0 gives 2 us, code 3 gives 2 us x 64 = 128 us.
    return FILTER_UNIT * static_cast<double>(1u << (2 * code));
}

}  // namespace

void InputBank::power_on() {
    for (auto& axis : raw_) std::fill(std::begin(axis), std::end(axis), true);
    reset();
}

// The raw levels and the scheduled changes survive a reset.
void InputBank::reset() {
    for (int a = 0; a < CARD_AXES; ++a) {
        std::copy(std::begin(raw_[a]), std::end(raw_[a]), std::begin(seen_[a]));
        std::fill(std::begin(pending_[a]), std::end(pending_[a]), INF);
    }
}

unsigned InputBank::set_raw(int axis, Input in, bool level, double t) {
    const int i = index(in);
    unsigned changed = 0;
    const int from = in == Input::emg ? 0 : axis;
    const int to = in == Input::emg ? CARD_AXES : axis + 1;
    for (int a = from; a < to; ++a) {
        // Setting a level the input already has leaves raw_since_ alone, so the filter time
        // doesn't start again.
        if (raw_[a][i] == level) continue;
        raw_[a][i] = level;
        raw_since_[a][i] = t;
        changed |= 1u << a;
    }
    return changed;
}

bool InputBank::refilter(int axis, Input in, uint32_t ext, double t) {
    const int i = index(in);
    if (raw_[axis][i] == seen_[axis][i]) {
        pending_[axis][i] = INF;
        return false;
    }
    // Counted from the raw change, not from t: a change at 10 us, refiltered at 15 us with a 2 us
    // filter, is taken at once.
    const double when = raw_since_[axis][i] + filter_time(ext, in);
    if (when <= t) {
        pending_[axis][i] = INF;
        seen_[axis][i] = raw_[axis][i];
        return true;
    }
    pending_[axis][i] = when;
    return false;
}

void InputBank::take(int axis, int in) {
    pending_[axis][in] = INF;
    seen_[axis][in] = raw_[axis][in];
}

bool InputBank::schedule(int axis, Input in, bool level, double at) {
    if (scheduled_ == SCHEDULE) return false;
    // The used range touches the end of the array but doesn't fill it, so first_ > 0 and sliding
    // it to the front makes room.
    if (first_ + scheduled_ == SCHEDULE) {
        std::memmove(&schedule_[0], &schedule_[first_],
                     static_cast<size_t>(scheduled_) * sizeof(InputChange));
        first_ = 0;
    }
    // Sorted by time; changes for the same time keep their order.
    int i = first_ + scheduled_;
    while (i > first_ && schedule_[i - 1].at > at) --i;
    std::memmove(&schedule_[i + 1], &schedule_[i],
                 static_cast<size_t>(first_ + scheduled_ - i) * sizeof(InputChange));
    schedule_[i] = InputChange{at, static_cast<uint8_t>(axis), static_cast<uint8_t>(in), level};
    ++scheduled_;
    return true;
}

InputChange InputBank::pop_scheduled() {
    // The caller must make sure that any_scheduled() holds.
    const InputChange e = schedule_[first_];
    --scheduled_;
    first_ = scheduled_ == 0 ? 0 : first_ + 1;
    return e;
}

}  // namespace kmc::sim
