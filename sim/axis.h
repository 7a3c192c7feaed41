// One axis's motion on the card's clock: the current drive placed at its
// start time with its direction, and the command and actual position
// counters that its pulses move, in 32-bit two's complement with wrap.
// Every value is a function of virtual time; the state changes only when a
// drive starts or stops or a counter is loaded, each at its own time.
#pragma once

#include <cstdint>

#include "profile.h"

namespace kmc::sim {

enum class Counter : uint8_t { command, actual };

// Unit steps of `step` (+1 or -1) from position p until the signed
// comparison (int32)position >= c becomes `want`: 0 when it already holds,
// UINT64_MAX when it never does. Moving on past INT32_MAX wraps to
// INT32_MIN, so a comparison can flip at the wrap.
uint64_t steps_until_at_least(uint32_t p, int step, int32_t c, bool want);

class AxisMotion {
public:
    // Counters at time t (with the pulses of the drive up to t).
    int32_t command_pos(double t) const { return position(Counter::command, t); }
    int32_t actual_pos(double t) const { return position(Counter::actual, t); }
    int32_t position(Counter c, double t) const;
    void load(Counter c, double t, int32_t value);
    // The actual position counts against the command direction.
    void set_actual_reversed(double t, bool reversed);
    bool actual_reversed() const { return reversed_; }

    // A new drive from time t, +1 plus or -1 minus. The previous drive must
    // have ended by t.
    void start(double t, int direction, const Drive& drive);
    bool pulsing(double t) const { return t < end_; }
    double end_time() const { return end_; }  // INF while it runs on
    int direction() const { return minus_ ? -1 : 1; }
    double start_time() const { return t0_; }

    // Stops at time t (no effect once the drive has ended).
    void dec_stop(double t);
    void sudden_stop(double t);
    // Ends the drive on its pulse n, if it gets there before its own end.
    void stop_at_pulse(uint64_t n);

    // Pulses of the current drive by time t, and the time of its pulse n
    // (INF if it ends before).
    uint64_t pulses(double t) const;
    double pulse_time(uint64_t n) const;
    // The drive's kinematics at t; speed and acceleration are magnitudes.
    Kinematics at(double t) const;

    // The first pulse of the current drive after time t at which
    // (int32)position(c) >= value becomes `want` (the pulse at t itself
    // when it already holds), and its time; INF when the drive ends first.
    double time_until(Counter c, double t, int32_t value, bool want, uint64_t* pulse) const;

    const Drive& drive() const { return drive_; }

private:
    struct Count {
        uint32_t base = 0;  // value at the drive's pulse `pulse_base`
        uint64_t pulse_base = 0;
    };
    const Count& count(Counter c) const { return c == Counter::command ? cmd_ : act_; }
    int step(Counter c) const {
        return c == Counter::actual && reversed_ ? -direction() : direction();
    }
    double relative(double t) const;  // drive time, kept before the end while pulsing

    Count cmd_, act_;
    bool reversed_ = false;
    Drive drive_;
    double t0_ = 0;
    double end_ = 0;
    bool minus_ = false;  // all zeros at rest
};

}  // namespace kmc::sim
