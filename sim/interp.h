// A running interpolation: a path of two or three axes advanced by one
// drive on the card's clock, or step by step on commands or signals.
//
// The drive counts phase, not pulses: a step that moves k axes consumes
// w[k - 1] of it. With every weight 1 the drive counts steps; with the
// group's sorted ranges as weights (divided by their common divisor) a step
// of k axes runs at the multiplier of the k-th lowest range, which keeps the
// vector speed constant. Every step has its exact time. The axes' counters
// are the axes' own: the path gives each axis's moves, its offset from the
// start point after the steps done.
#pragma once

#include <cstdint>

#include "axis.h"
#include "path.h"
#include "profile.h"

namespace kmc::sim {

struct PathGroup {
    int axes = 0;                  // 2 or 3
    int axis[PATH_MAX_AXES] = {};  // card axes (0-based), in group order

    // The lowest-numbered axis: it supplies the profile and the speed unit.
    int lead() const {
        int l = axis[0];
        for (int i = 1; i < axes; ++i) l = l < axis[i] ? l : axis[i];
        return l;
    }
};

class PathRun {
public:
    // No path.
    PathRun() = default;

    // Starts `path` at time t, run by `drive` in phase units (ignored when
    // stepped).
    void start(double t, const Path& path, const PathGroup& group, const uint64_t* w,
               const Drive& drive, bool stepped);

    const PathGroup& group() const { return group_; }
    // The group index of a card axis, or -1.
    int index_of(int card_axis) const;
    bool stepped() const { return stepped_; }

    // The path moves (or waits for its next step) at time t.
    bool running(double t) const { return t < end_; }
    double end_time() const { return end_; }
    double start_time() const { return t0_; }

    // Whole steps done by time t, and the time of step j (INF when the
    // path ends before it, t0 for j = 0).
    uint64_t steps(double t) const;
    double step_time(uint64_t j) const;
    uint64_t total_steps() const { return path_.steps(); }
    // How step j moves a group axis's command position: -1, 0 or +1.
    int step_dir(int gi, uint64_t j) const {
        const int64_t d = offset(gi, j) - offset(gi, j - 1);
        return d > 0 ? 1 : (d < 0 ? -1 : 0);
    }

    // A group axis's moves, for its counters: its offset from the start
    // point by time t, and after step j.
    uint64_t moved(int gi, double t) const { return moved_at(gi, steps(t)); }
    uint64_t moved_at(int gi, uint64_t j) const { return static_cast<uint64_t>(offset(gi, j)); }

    // The time of the first step after step `from` at which the signed
    // comparison (int32)counter >= value turns to `want`, given that it
    // does not hold now; INF when the path does not get there. The
    // counters are the ones this path moves.
    double time_until(int gi, const Counters& k, Counter c, int32_t value, bool want, uint64_t from,
                      uint64_t* step) const;
    // The first step after `from` that moves the axis's command position in
    // direction dir, and its time (INF for none).
    double time_of_move(int gi, int dir, uint64_t from, uint64_t* step) const;

    // Stops: with deceleration, at once, or on step j.
    void dec_stop(double t);
    void sudden_stop(double t);
    void stop_at_step(uint64_t j);
    // Ends the path at the time step j would be output, without it.
    void stop_before_step(uint64_t j);

    // Stepped paths: one step at t; ends when the last step is done.
    void step_now(double t);

    // The path's speed at t, in 1-axis steps per second, with its phase of
    // acceleration; and an axis's speed at that instant in pulses per
    // second (signed), its share of the path's speed.
    Kinematics at(double t) const;
    double axis_speed(int gi, double t) const;

private:
    void close();
    uint64_t cost(uint64_t j) const { return path_.cost(j, w_); }
    int64_t offset(int gi, uint64_t j) const { return path_.offset(gi, j); }

    Path path_;
    PathGroup group_;
    uint64_t w_[PATH_MAX_AXES] = {};
    uint64_t total_ = 0;  // the phase of the whole path
    Drive drive_;
    bool stepped_ = false;
    double t0_ = 0, end_ = 0;
    uint64_t end_steps_ = 0;  // steps done when the path ends (known once it has)
    uint64_t done_ = 0;       // stepped: steps done
};

// The phase weights of 1-, 2- and 3-axis steps. Plain: every step the same.
// Constant vector speed: the group's ranges sorted, lowest first, divided
// by their greatest common divisor; `unit` receives the weight of the
// lowest range (the phase of one step at the lowest range's multiplier).
void path_weights(bool constant_vector, int axes, const int32_t* ranges, uint64_t* w,
                  uint64_t* unit);

}  // namespace kmc::sim
