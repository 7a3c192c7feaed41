// Interpolation paths of the simulated card: two- and three-axis lines and
// clockwise and counter-clockwise arcs, as exact integer rasters.
//
// A path is a sequence of steps. After step j (0 <= j <= steps()) every axis
// of the group stands at a whole-pulse offset from the path's start point;
// each step moves every axis by at most one pulse. Lines move their longest
// axis by exactly one pulse per step and reach their end point exactly. Arcs
// keep every point within half a pulse of the ideal circle through the start
// point.
//
// The card runs a path against its speed profile: a step that moves k axes
// consumes the weight w[k] of profile phase (with constant vector speed, the
// k-th lowest range of the group; otherwise the same weight for every step).
// Positions and the numbers of 1-, 2- and 3-axis steps up to any step are
// computed directly, without walking the steps. A three-axis line whose two
// shorter axes move independently counts the steps where both move as the
// points of a plane lattice in a rectangle (PairSteps); a question close to
// the last one asked goes on from it step by step, as long as that is
// cheaper than a count.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pair_steps.h"

namespace kmc::sim {

inline constexpr int PATH_MAX_AXES = 3;

// Offsets from the start point, one per axis of the group.
struct PathPoint {
    int64_t v[PATH_MAX_AXES];
};

// Steps among the first j that move exactly 1, 2 and 3 axes (index k - 1).
struct StepCounts {
    uint64_t moved[PATH_MAX_AXES];
};

class Path {
public:
    // No path: zero steps.
    Path() = default;

    // A line of 2 or 3 axes to the given end offsets.
    static Path line(int axes, const int32_t* end);
    // An arc of axis x (first) and axis y (second); the centre is relative to
    // the start point. The arc ends at the point of the path nearest to the
    // point of the circle nearest to `end`; when that is the start point (an
    // end equal to the start among them) it runs a full circle. A centre at
    // the start point gives a path of no steps.
    static Path arc(bool clockwise, int32_t end_x, int32_t end_y, int32_t centre_x,
                    int32_t centre_y);

    int axes() const { return axes_; }
    uint64_t steps() const { return steps_; }

    // Offsets after j steps (j clamped to steps()).
    PathPoint at(uint64_t j) const;
    // The offset of one axis after j steps.
    int64_t offset(int axis, uint64_t j) const;
    // How many axes step j (1 <= j <= steps()) moves: 1, 2 or 3.
    int moved(uint64_t j) const;
    // Numbers of 1-, 2- and 3-axis steps among the first j.
    StepCounts counts(uint64_t j) const;

    // The phase consumed by the first j steps with weights w[0..2] for
    // 1-, 2- and 3-axis steps.
    uint64_t cost(uint64_t j, const uint64_t* w) const;
    // The number of whole steps whose total cost is within `budget`
    // (monotone: the largest j with cost(j) <= budget).
    uint64_t steps_within(uint64_t budget, const uint64_t* w) const;

    // The first step j in (from, steps()] at which the axis's offset crosses
    // the boundary between threshold - 1 and threshold, in either direction
    // (offset(j - 1) < threshold <= offset(j), or the reverse); steps() + 1
    // when there is none.
    uint64_t next_cross(int axis, uint64_t from, int64_t threshold) const;
    // The first step j in (from, steps()] that moves the axis in direction
    // dir (+1 or -1); steps() + 1 when there is none.
    uint64_t next_move(int axis, uint64_t from, int dir) const;

    // How fast the axis moves along the path at step j: its pulses per unit
    // of phase (signed), with weights w[0..2] and the cost of the whole
    // path `total`. A line moves each axis at its own constant share; an
    // arc along the tangent of its circle at the point of step j.
    double rate(int axis, uint64_t j, const uint64_t* w, uint64_t total) const;

    // Smallest and largest offset of the axis along the whole path.
    int64_t min_offset(int axis) const;
    int64_t max_offset(int axis) const;

    // Circle parameters of an arc: points per full circle and the index of
    // the start point on it (for tests of the raster).
    uint64_t circle_points() const { return n_; }

private:
    enum class Kind : uint8_t { none, line, arc };

    // Lines.
    int64_t line_offset(int axis, uint64_t j) const;
    uint64_t line_reach(int axis, int64_t value) const;  // first j with |offset| >= value
    StepCounts line_counts(uint64_t j) const;

    // Arcs: the raster circle about the centre, indexed counter-clockwise
    // from the point at angle 0.
    void circle_point(uint64_t index, int64_t& x, int64_t& y) const;
    uint64_t circle_index(int64_t x, int64_t y) const;  // of a point on the raster
    uint64_t circle_diagonals(int64_t index) const;     // 2-axis steps among 0..index
    uint64_t arc_index(uint64_t j) const;               // circle index after j steps
    uint64_t arc_diagonals(uint64_t j) const;
    void arc_piece(int axis, uint64_t j0, uint64_t& j1, int& dir) const;
    int64_t round_root(uint64_t d) const;
    int64_t g(int64_t t) const { return round_root(r2_ - static_cast<uint64_t>(t * t)); }

    Kind kind_ = Kind::none;
    int axes_ = 0;
    uint64_t steps_ = 0;

    // Line: signed ends, magnitudes, longest magnitude; the two shorter
    // axes of a three-axis line that move independently, with the count of
    // the steps moving both.
    int64_t end_[PATH_MAX_AXES] = {};
    uint64_t mag_[PATH_MAX_AXES] = {};
    uint64_t long_ = 0;
    bool pair_ = false;
    int minor_a_ = 0, minor_b_ = 0;
    PairSteps both_;
    // The last step asked for and its count of steps moving both, a cache
    // and not part of the path's value.
    mutable uint64_t last_j_ = 0, last_both_ = 0;
    // How far a question may be from it to go on step by step: about as far
    // as a count would take.
    uint64_t near_steps() const { return std::max<uint64_t>(1024, both_.count_cost()); }
    uint64_t both_at(uint64_t j) const;
    uint64_t both_between(uint64_t from, uint64_t to) const;  // steps from + 1 .. to
    uint64_t pair_cost(uint64_t j, uint64_t both, const uint64_t* w) const;
    uint64_t pair_steps_within(uint64_t budget, const uint64_t* w) const;

    // Arc: squared radius, the region half-width tm, whether diagonal points
    // join the regions, points per quarter and per circle, the start index,
    // the direction, the start point relative to the centre.
    uint64_t r2_ = 0;
    int64_t tm_ = 0;
    bool ins_ = false;
    uint64_t quarter_ = 0, n_ = 0, start_ = 0;
    bool cw_ = false;
    int64_t sx_ = 0, sy_ = 0;
};

}  // namespace kmc::sim
