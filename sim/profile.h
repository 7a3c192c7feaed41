// The speed profile of one drive, in the drive's own frame: time from the
// drive's start, pulses counted forward from 0. A profile is a short list
// of segments of constant jerk, so position, speed and acceleration are
// closed-form polynomials of time, and the time of any position is the root
// of one of them. Nothing is ticked: a drive costs the same to evaluate at
// 8,000 as at 4,000,000 pulses per second, and after 1 ms or 1 hour.
//
// The same profile can drive the steps of a path shared by several axes:
// it counts steps, not the pulses of any particular output.
#pragma once

#include <cstdint>
#include <limits>

namespace kmc::sim {

inline constexpr double INF = std::numeric_limits<double>::infinity();

// What a drive is doing to its speed, and in S-curve mode to the magnitude
// of its acceleration.
enum class Motion : uint8_t { accelerating, constant, decelerating };
enum class Curve : uint8_t { none, rising, constant, falling };

// The rates of one drive, in pulses and seconds. A rate of INF is reached at
// once: acc or dec INF jumps the speed, jerk INF gives linear ramps.
struct Rates {
    double start = 0;   // SV, pulses/s
    double speed = 0;   // V, pulses/s
    double acc = INF;   // pulses/s^2
    double dec = INF;   // pulses/s^2
    double jerk = INF;  // pulses/s^3
};

// The card's units: with range R the multiplier is M = 8,000,000 / R;
// speeds are x M pulses/s, acceleration and deceleration x 125 M pulses/s^2
// (0: reached at once), jerk 62,500,000 / K x M pulses/s^3 (K = 0: none).
// Without own_dec the deceleration is the acceleration; without s_curve the
// ramps are linear.
struct AxisParams {
    int32_t range;
    uint16_t start, speed, acc, dec, acac;
    bool s_curve, own_dec;
};
double multiplier(int32_t range);
Rates card_rates(const AxisParams& p);

struct Kinematics {
    double x = 0;  // pulses from the start (continuous)
    double v = 0;  // pulses/s, >= 0
    double a = 0;  // pulses/s^2, negative while decelerating
    Motion motion = Motion::constant;
    Curve curve = Curve::none;
};

struct Segment {
    double t0, dur;  // start (drive time) and length, seconds
    double x0, v0, a0, j;
    Motion motion;
    Curve curve;
};

// Segments one after the other from t = 0, then a tail at the last speed
// for ever.
class Profile {
public:
    static constexpr int MAX_SEGMENTS = 16;

    constexpr explicit Profile(double start_speed = 0) noexcept : v_end_(start_speed) {}

    // Builders, appending at the end of the profile.
    // Speed to w with peak rate `rate` and jerk `jerk`, acceleration 0 at
    // both ends (an S ramp, or linear when jerk is INF).
    void ramp_to(double w, double rate, double jerk);
    // Constant speed for dur seconds.
    void cruise(double dur);
    // Acceleration to 0 at the jerk rate (at once when jerk is INF).
    void relax(double jerk);
    // Drops everything after time t; the end state becomes the state at t.
    void truncate(double t);

    Kinematics at(double t) const;
    double x_at(double t) const;
    // The first time the position reaches x (0 for x <= 0); INF if never.
    double time_of(double x) const;
    // End of the last segment, and the speed of the tail after it.
    double end_time() const { return t_end_; }
    double tail_speed() const { return v_end_; }
    // End of the run of decelerating segments that contains time t.
    double deceleration_end(double t) const;

    int segments() const { return n_; }
    const Segment& segment(int i) const { return seg_[i]; }

private:
    void add(double dur, double a0, double j, Motion motion, Curve curve);
    int find(double t) const;  // index of the segment containing t, n_ for the tail

    Segment seg_[MAX_SEGMENTS]{};
    int n_ = 0;
    double t_end_ = 0, x_end_ = 0, v_end_ = 0, a_end_ = 0;
};

// Time and distance of a ramp between two speeds with acceleration 0 at both
// ends: an S ramp is symmetric about its middle, so its distance is the mean
// of the two speeds times its time.
double ramp_time(double u, double w, double rate, double jerk);
double ramp_distance(double u, double w, double rate, double jerk);

// One drive: its profile and how it ends. A fixed drive ends on its last
// pulse; a stop ends it where the stop says; a drive whose tail stands
// still ends where its segments end.
class Drive {
public:
    // A drive that has ended at time 0 with no pulse.
    Drive() = default;
    // Fixed drive of `count` pulses. Automatic deceleration plans the whole
    // profile now, lowering the peak of a short move so that the drive
    // reaches the start speed with zero acceleration exactly on its last
    // pulse; manual deceleration decelerates once the remaining pulses
    // fall to dec_pos.
    static Drive fixed(const Rates& r, uint64_t count, bool manual_dec, uint64_t dec_pos);
    // Continuous drive: up to speed, then on until stopped.
    static Drive continuous(const Rates& r);

    // Decelerating stop at time t: the running deceleration goes on, or
    // (S-curve) the acceleration is brought to 0 and the speed ramps down to
    // the start speed, where the drive ends. At or below the start speed the
    // drive ends at once.
    void dec_stop(double t);
    // Ends the drive at time t with the pulses output so far.
    void sudden_stop(double t);
    // Ends the drive on pulse k, at the time it is output, if the drive
    // reaches it before its own end; a later stop may still end it sooner.
    void stop_at_pulse(uint64_t k);

    bool ended(double t) const { return t >= end_t_; }
    double end_time() const { return end_t_; }
    uint64_t end_pulses() const { return end_n_; }
    bool fixed() const { return !continuous_; }
    uint64_t count() const { return count_; }

    // Whole pulses output by time t: the floor of the continuous position,
    // never reaching a drive's last pulse before its end.
    uint64_t pulses(double t) const;
    // The time pulse k is output (0 for k = 0); INF if the drive ends before.
    double pulse_time(uint64_t k) const;
    // Position, speed and acceleration at t; at rest after the end.
    Kinematics at(double t) const;
    const Profile& profile() const { return p_; }
    const Rates& rates() const { return r_; }

private:
    explicit Drive(const Rates& r) : r_(r), p_(r.start), planned_end_(INF), stop_end_(INF) {}
    void close();  // end time and pulses from the profile and the limits
    void decelerate_from(double t);

    // The default drive is all zeros, so that a card at rest is too.
    Rates r_{0, 0, 0, 0, 0};
    Profile p_{};
    double planned_end_ = 0;  // automatic deceleration: the plan's end (INF: none)
    double stop_end_ = 0;     // a decelerating stop: the end of its ramp (INF: none)
    bool continuous_ = false;
    uint64_t count_ = 0;
    bool open_ = false;     // the end follows the profile (not a sudden stop, nor never started)
    bool limited_ = false;  // ends on pulse limit_ at the latest (stop_at_pulse)
    uint64_t limit_ = 0;
    double end_t_ = 0;
    uint64_t end_n_ = 0;
    bool end_on_pulse_ = false;  // the end is the output of the last pulse
};

}  // namespace kmc::sim
