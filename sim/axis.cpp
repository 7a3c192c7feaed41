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
        return static_cast<uint64_t>(int64_t{INT32_MAX} - pos + 1);
    }
    // Falling: pos >= c drops below c; pos < c comes back only at the wrap.
    if (!want) return static_cast<uint64_t>(pos - c + 1);
    return static_cast<uint64_t>(pos - int64_t{INT32_MIN} + 1);
}

double AxisMotion::relative(double t) const {
    const double rel = t - t0_;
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
    if (drive_.end_time() < INF && rel == drive_.end_time()) return end_;
    return t0_ + rel;
}

Kinematics AxisMotion::at(double t) const {
    if (t >= end_) return drive_.at(INF);
    return drive_.at(relative(t));
}

int32_t AxisMotion::position(Counter c, double t) const {
    const Count& k = count(c);
    const auto moved = static_cast<uint32_t>(pulses(t) - k.pulse_base);
    const uint32_t v = step(c) > 0 ? k.base + moved : k.base - moved;
    return static_cast<int32_t>(v);
}

void AxisMotion::load(Counter c, double t, int32_t value) {
    Count& k = c == Counter::command ? cmd_ : act_;
    k.base = static_cast<uint32_t>(value);
    k.pulse_base = pulses(t);
}

void AxisMotion::set_actual_reversed(double t, bool reversed) {
    if (reversed == reversed_) return;
    act_.base = static_cast<uint32_t>(actual_pos(t));
    act_.pulse_base = pulses(t);
    reversed_ = reversed;
}

void AxisMotion::start(double t, int direction, const Drive& drive) {
    cmd_ = Count{static_cast<uint32_t>(command_pos(t)), 0};
    act_ = Count{static_cast<uint32_t>(actual_pos(t)), 0};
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
    if (!(tn < end_)) return;
    drive_.stop_at_pulse(n);
    end_ = tn;
}

double AxisMotion::time_until(Counter c, double t, int32_t value, bool want,
                              uint64_t* pulse) const {
    const uint64_t now = pulses(t);
    const auto p = static_cast<uint32_t>(position(c, t));
    const uint64_t steps = steps_until_at_least(p, step(c), value, want);
    if (steps == UINT64_MAX) return INF;
    const uint64_t n = now + steps;
    if (pulse != nullptr) *pulse = n;
    return pulse_time(n);
}

}  // namespace kmc::sim
