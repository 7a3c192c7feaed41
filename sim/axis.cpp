/*
 * Places a drive, which runs on its own time from 0, on the card's clock and turns its pulse count
 * into wrapping 32-bit positions. A clock time goes through relative() to the drive, and the pulse
 * count it yields becomes a signed move count for Counters. time_until() runs the other way, from
 * a wanted comparison to steps, a pulse and a clock time. end_ has to agree with the drive's own
 * end, so the stops update the two together.
 */
#include "axis.h"

#include <algorithm>
#include <cmath>

namespace kmc::sim {

uint64_t steps_until_at_least(uint32_t p, int step, int32_t c, bool want) {
    const int64_t pos = static_cast<int32_t>(p);
    const bool now = pos >= c;
    if (now == want) return 0;
    if (step > 0) {
        // Rising: pos < c reaches c; pos >= c falls below c only at the wrap.
        if (want) return static_cast<uint64_t>(c - pos);
        if (c == INT32_MIN) return UINT64_MAX;
        // From INT32_MAX - 2 this gives 3: two steps to INT32_MAX and one over the wrap.
        return static_cast<uint64_t>(int64_t{INT32_MAX} - pos + 1);
    }
    // Falling: pos >= c drops below c; pos < c comes back only at the wrap.
    if (!want) return static_cast<uint64_t>(pos - c + 1);
    return static_cast<uint64_t>(pos - int64_t{INT32_MIN} + 1);
}

double AxisMotion::relative(double t) const {
    const double rel = t - t0_;
    // The subtraction can round up to the drive's end although t is still before end_. The next
    // smaller double keeps the drive in agreement with pulsing().
    if (t < end_ && rel >= drive_.end_time()) return std::nextafter(drive_.end_time(), 0.0);
    return rel;
}

uint64_t AxisMotion::pulses(double t) const {
    if (t >= end_) return drive_.end_pulses();
    return drive_.pulses(relative(t));
}

double AxisMotion::pulse_time(uint64_t n) const {
    const double rel = drive_.pulse_time(n);
    if (rel == INF) return INF;
    // t0_ + rel could differ from end_ by rounding, and callers compare the two.
    if (drive_.end_time() < INF && rel == drive_.end_time()) return end_;
    return t0_ + rel;
}

Kinematics AxisMotion::at(double t) const {
    if (t >= end_) return drive_.at(INF);
    return drive_.at(relative(t));
}

int32_t Counters::value(Counter c, uint64_t moved) const {
    const Count& k = count(c);
    // Unsigned wrap makes minus moves work: base 5, at 0 and moved = 2^64 - 7 give 5 - 7 = -2.
    const auto d = static_cast<uint32_t>(moved - k.at);
    return static_cast<int32_t>(step(c) > 0 ? k.base + d : k.base - d);
}

void Counters::load(Counter c, uint64_t moved, int32_t value) {
    count(c) = Count{static_cast<uint32_t>(value), moved};
}

void Counters::set_reversed(uint64_t moved, bool reversed) {
    if (reversed == reversed_) return;
    // Must come before the flag flips: the moves so far are folded into base in the old direction,
    // or value() would recount them in the new one.
    load(Counter::actual, moved, value(Counter::actual, moved));
    reversed_ = reversed;
}

void Counters::follow(uint64_t moved, uint64_t from) {
    cmd_ = Count{static_cast<uint32_t>(value(Counter::command, moved)), from};
    act_ = Count{static_cast<uint32_t>(value(Counter::actual, moved)), from};
}

void AxisMotion::start(double t, int direction, const Drive& drive) {
    drive_ = drive;
    t0_ = t;
    minus_ = direction < 0;
    end_ = drive_.end_time() < INF ? t0_ + drive_.end_time() : INF;
}

void AxisMotion::dec_stop(double t) {
    if (!pulsing(t)) return;
    const double rel = relative(t);
    drive_.dec_stop(rel);
    if (drive_.end_time() == rel) {
        end_ = t;  // ended at once
    } else if (drive_.end_time() < INF) {
        end_ = t0_ + drive_.end_time();
    }
}

void AxisMotion::sudden_stop(double t) {
    if (!pulsing(t)) return;
    drive_.sudden_stop(relative(t));
    end_ = t;
}

void AxisMotion::stop_at_pulse(uint64_t n) {
    const double tn = pulse_time(n);
    // An INF tn fails this test even when end_ is INF, so a pulse never reached changes nothing.
    if (!(tn < end_)) return;
    drive_.stop_at_pulse(n);
    end_ = tn;
}

double AxisMotion::time_until(const Counters& k, Counter c, double t, int32_t value, bool want,
                              uint64_t* pulse) const {
    const uint64_t now = pulses(t);
    const auto p = static_cast<uint32_t>(k.value(c, moved_at(now)));
    // A reversed actual count on a minus drive rises: -1 * -1 = +1.
    const uint64_t steps = steps_until_at_least(p, k.step(c) * direction(), value, want);
    if (steps == UINT64_MAX) return INF;
    const uint64_t n = now + steps;
    if (pulse != nullptr) *pulse = n;
    return pulse_time(n);
}

}  // namespace kmc::sim
