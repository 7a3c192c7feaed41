/*
 * Runs a path of steps on one drive and tells when each step falls. The drive's pulses count cost,
 * not steps: path_ turns the cost reached into a step number, and a step into its cost, using
 * weights such as path_weights gives. start sets the run up and the stop methods shorten it. end_
 * and end_steps_ fix how it finishes, and from end_ on they overrule the drive. A stepped run
 * moves only through step_now.
 */
#include "interp.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace kmc::sim {

namespace {
constexpr int64_t TWO_32 = int64_t{1} << 32;
}

void path_weights(bool constant_vector, int axes, const int32_t* ranges, uint64_t* w,
                  uint64_t* unit) {
    if (!constant_vector) {
        w[0] = w[1] = w[2] = 1;
        *unit = 1;
        return;
    }
    uint64_t r[PATH_MAX_AXES] = {1, 1, 1};
    for (int i = 0; i < axes; ++i) r[i] = static_cast<uint64_t>(std::max<int32_t>(ranges[i], 1));
    for (int i = 1; i < axes; ++i)  // lowest first
        for (int k = i; k > 0 && r[k] < r[k - 1]; --k) std::swap(r[k], r[k - 1]);
    for (int i = axes; i < PATH_MAX_AXES; ++i) r[i] = r[axes - 1];  // never used
    uint64_t g = 0;
    // Ranges 1000 and 1414 share the divisor 2, so the weights become 500, 707 and 707, and the
    // unit 500.
    for (int i = 0; i < axes; ++i) g = std::gcd(g, r[i]);
    if (g == 0) g = 1;  // no axis: every weight stays as it is
    for (int i = 0; i < PATH_MAX_AXES; ++i) w[i] = r[i] / g;
    *unit = w[0];
}

void PathRun::start(double t, const Path& path, const PathGroup& group, const uint64_t* w,
                    const Drive& drive, bool stepped) {
    path_ = path;
    group_ = group;
    for (int i = 0; i < PATH_MAX_AXES; ++i) w_[i] = w[i];
    total_ = path_.cost(path_.steps(), w_);
    drive_ = drive;
    stepped_ = stepped;
    t0_ = t;
    done_ = 0;
    // The end stays open until step_now takes the last step; a path with no steps ends as it
    // starts.
    if (stepped_) {
        end_ = INF;
        if (path_.steps() == 0) end_ = t;
        end_steps_ = 0;
        return;
    }
    close();
}

void PathRun::close() {
    const double e = drive_.end_time();
    end_ = e < INF ? t0_ + e : INF;
    end_steps_ = end_ < INF ? path_.steps_within(drive_.end_pulses(), w_) : 0;
    if (end_ < INF && end_steps_ > path_.steps()) end_steps_ = path_.steps();
}

int PathRun::index_of(int card_axis) const {
    for (int i = 0; i < group_.axes; ++i)
        if (group_.axis[i] == card_axis) return i;
    return -1;
}

uint64_t PathRun::steps(double t) const {
    if (stepped_) return done_;
    // Tested first, since after a stop the drive's own pulse count need not match the steps the
    // run ended on.
    if (t >= end_) return end_steps_;
    if (t <= t0_) return 0;
    return path_.steps_within(drive_.pulses(t - t0_), w_);
}

double PathRun::step_time(uint64_t j) const {
    if (j == 0) return t0_;
    if (j > path_.steps()) return INF;
    if (stepped_) return INF;
    if (end_ < INF && j > end_steps_) return INF;
    const double rel = drive_.pulse_time(cost(j));
    if (rel == INF) return INF;
    return std::min(t0_ + rel, end_);
}

double PathRun::time_until(int gi, const Counters& k, Counter c, int32_t value, bool want,
                           uint64_t from, uint64_t* step) const {
    (void)want;                          // the first flip of the relation is the one wanted
    if (value == INT32_MIN) return INF;  // position >= INT32_MIN always holds
    const int sign = k.step(c);
    const auto ob = static_cast<int64_t>(k.at(c));  // the offset at which the counter held base
    // u = sign * (offset - ob) moves the 32-bit counter from base. The
    // comparison flips where the counter passes value - 1 | value or the
    // wrap INT32_MAX | INT32_MIN: at u = D + n 2^32 and u = E + n 2^32.
    const int64_t d = static_cast<int64_t>(static_cast<uint32_t>(value) - k.base(c));
    const int64_t e = static_cast<int64_t>(static_cast<uint32_t>(INT32_MIN) - k.base(c));
    const int64_t lo_off = path_.min_offset(gi), hi_off = path_.max_offset(gi);
    const int64_t ulo = sign > 0 ? lo_off - ob : ob - hi_off;
    const int64_t uhi = sign > 0 ? hi_off - ob : ob - lo_off;
    uint64_t best = path_.steps() + 1;
    // Counting up from base 100 at offset 0, a value of 150 gives d = 50, so over offsets 0 to 80
    // the only boundary is 50.
    for (int64_t base : {d, e}) {
        // Boundaries T with ulo < T <= uhi.
        int64_t n = (ulo - base) / TWO_32 - 1;
        // The division rounds toward zero, so n starts a period low and the loop skips what is at
        // or below ulo.
        for (int64_t tb = base + n * TWO_32; tb <= uhi; tb += TWO_32) {
            if (tb <= ulo) continue;
            // The threshold is the upper of the two offsets the flip lies between: counting down
            // with ob 0 and tb 50 they are -50 and -49, so thr is -49.
            const int64_t thr = sign > 0 ? tb + ob : ob - tb + 1;
            best = std::min(best, path_.next_cross(gi, from, thr));
        }
    }
    if (best > path_.steps()) return INF;
    // Set even when step_time then gives INF because the run ends before that step.
    if (step != nullptr) *step = best;
    return step_time(best);
}

double PathRun::time_of_move(int gi, int dir, uint64_t from, uint64_t* step) const {
    const uint64_t j = path_.next_move(gi, from, dir);
    if (j > path_.steps()) return INF;
    if (step != nullptr) *step = j;
    return step_time(j);
}

void PathRun::dec_stop(double t) {
    if (!running(t)) return;
    if (stepped_) {
        end_ = t;
        end_steps_ = done_;
        return;
    }
    const double rel = std::max(0.0, t - t0_);
    drive_.dec_stop(rel);
    close();
    // If the drive is already over, close may have put the end before t; the run ends no earlier
    // than the stop.
    if (drive_.end_time() <= rel) end_ = t;
}

void PathRun::sudden_stop(double t) {
    if (!running(t)) return;
    if (stepped_) {
        end_ = t;
        end_steps_ = done_;
        return;
    }
    // Read before the drive is changed, so that it is the count reached at t.
    const uint64_t j = steps(t);
    drive_.sudden_stop(std::max(0.0, t - t0_));
    end_ = t;
    end_steps_ = j;
}

void PathRun::stop_at_step(uint64_t j) {
    if (stepped_ || j > path_.steps()) return;
    const double tj = step_time(j);
    // A step that is never reached has time INF, which fails this test too and leaves the run as
    // it is.
    if (!(tj < end_)) return;
    drive_.stop_at_pulse(cost(j));
    end_ = tj;
    end_steps_ = j;
}

void PathRun::stop_before_step(uint64_t j) {
    if (j == 0 || j > path_.steps()) return;
    const double tj = step_time(j);
    if (!(tj < end_)) return;
    if (!stepped_) drive_.sudden_stop(std::max(0.0, tj - t0_));
    // The run ends when step j would fall, without taking it: for j = 5 it keeps 4 steps, where
    // stop_at_step keeps 5.
    end_ = tj;
    end_steps_ = j - 1;
}

void PathRun::step_now(double t) {
    if (!stepped_ || !running(t)) return;
    if (done_ < path_.steps()) ++done_;
    if (done_ == path_.steps()) {
        end_ = t;
        end_steps_ = done_;
    }
}

Kinematics PathRun::at(double t) const {
    if (stepped_ || !running(t)) return Kinematics{};
    Kinematics k = drive_.at(std::max(0.0, t - t0_));
    // The drive's figures are in cost, so the first weight scales them back: with w_[0] at 500,
    // 50000 becomes 100.
    const double unit = static_cast<double>(w_[0]);
    k.x /= unit;
    k.v /= unit;
    k.a /= unit;
    return k;
}

double PathRun::axis_speed(int gi, double t) const {
    if (stepped_ || !running(t)) return 0;
    const double phase_rate = drive_.at(std::max(0.0, t - t0_)).v;
    return phase_rate * path_.rate(gi, steps(t), w_, total_);
}

}  // namespace kmc::sim
