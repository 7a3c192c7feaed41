// One axis's motion on the card's clock: the current drive placed at its
// start time with its direction; and the axis's command and actual position
// counters, in 32-bit two's complement with wrap, which count the moves of
// whatever moves the axis (its own drive, or a path it belongs to). Every
// value is a function of virtual time; the state changes only when a drive
// starts or stops or a counter is loaded, each at its own time.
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

// The position counters of an axis. What moves the axis (the mover) gives
// its moves as `moved`: plus moves less minus moves since it started,
// modulo 2^64. Each plus move counts the command position up by one, and
// the actual position too, or down while the actual count is reversed.
class Counters {
public:
    int32_t value(Counter c, uint64_t moved) const;
    void load(Counter c, uint64_t moved, int32_t value);
    // The actual position counts against the command direction from here.
    void set_reversed(uint64_t moved, bool reversed);
    bool reversed() const { return reversed_; }
    // +1 or -1: how a plus move changes the counter.
    int step(Counter c) const { return c == Counter::actual && reversed_ ? -1 : 1; }
    // Another mover takes over where the current one stands at `moved`;
    // the new one counts on from `from`. The values stay.
    void follow(uint64_t moved, uint64_t from);
    // The counter held `base` when the mover stood at `at`.
    uint32_t base(Counter c) const { return count(c).base; }
    uint64_t at(Counter c) const { return count(c).at; }

private:
    struct Count {
        uint32_t base = 0;
        uint64_t at = 0;
    };
    const Count& count(Counter c) const { return c == Counter::command ? cmd_ : act_; }
    Count& count(Counter c) { return c == Counter::command ? cmd_ : act_; }

    Count cmd_, act_;
    bool reversed_ = false;
};

class AxisMotion {
public:
    // The drive's moves by time t, for the axis's counters: its pulses,
    // negated moving minus.
    uint64_t moved(double t) const { return moved_at(pulses(t)); }
    uint64_t moved_at(uint64_t pulse) const { return minus_ ? 0 - pulse : pulse; }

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

    // The first pulse of the current drive after time t at which the
    // comparison (int32)counter >= value becomes `want` (the pulse at t
    // itself when it already holds), and its time; INF when the drive ends
    // first. The counters are the ones this drive moves.
    double time_until(const Counters& k, Counter c, double t, int32_t value, bool want,
                      uint64_t* pulse) const;

    const Drive& drive() const { return drive_; }

private:
    double relative(double t) const;  // drive time, kept before the end while pulsing

    Drive drive_;
    double t0_ = 0;
    double end_ = 0;
    bool minus_ = false;  // all zeros at rest
};

}  // namespace kmc::sim
