/*
 * Turns step numbers into offsets, step counts and phase cost, and searches those functions
 * backwards for the step where something happens. Offsets branch on kind_: lines use line_offset,
 * arcs map the step to a circle index and subtract the start point (sx_, sy_). cost weighs the
 * result of counts, and steps_within inverts cost. Searches over arcs first cut the path with
 * arc_piece into stretches on which a coordinate runs one way only.
 */
#include "path.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "path_math.h"

namespace kmc::sim {

using namespace path_math;

// ---------------------------------------------------------------------------
// Common interface
// ---------------------------------------------------------------------------

int64_t Path::offset(int axis, uint64_t j) const {
    if (j > steps_) j = steps_;
    if (axis < 0 || axis >= axes_) return 0;
    switch (kind_) {
    case Kind::line:
        return line_offset(axis, j);
    case Kind::arc: {
        // An arc centred on its own start has n_ == 0, and arc_index takes j modulo n_, so it has
        // to leave before that division.
        if (steps_ == 0) return 0;
        int64_t x, y;
        circle_point(arc_index(j), x, y);
        return axis == 0 ? x - sx_ : y - sy_;
    }
    case Kind::none:
        break;
    }
    return 0;
}

PathPoint Path::at(uint64_t j) const {
    PathPoint p{};
    // One circle_point call serves both axes here; going through offset would compute the same
    // point twice.
    if (kind_ == Kind::arc && steps_ != 0) {
        int64_t x, y;
        circle_point(arc_index(j > steps_ ? steps_ : j), x, y);
        p.v[0] = x - sx_;
        p.v[1] = y - sy_;
        return p;
    }
    for (int i = 0; i < axes_; ++i) p.v[i] = offset(i, j);
    return p;
}

int Path::moved(uint64_t j) const {
    if (j == 0 || j > steps_) return 0;
    PathPoint a = at(j - 1), b = at(j);
    int k = 0;
    for (int i = 0; i < axes_; ++i) k += a.v[i] != b.v[i] ? 1 : 0;
    return k;
}

StepCounts Path::counts(uint64_t j) const {
    if (j > steps_) j = steps_;
    switch (kind_) {
    case Kind::line:
        return line_counts(j);
    case Kind::arc: {
        StepCounts c{};
        if (n_ == 0) return c;  // a centre at the start: no circle
        // An arc step moves one axis or both, so whatever is not diagonal is a one-axis step: 10
        // steps with 4 diagonals give 6 and 4.
        uint64_t d = arc_diagonals(j);
        c.moved[1] = d;
        c.moved[0] = j - d;
        return c;
    }
    case Kind::none:
        break;
    }
    return StepCounts{};
}

uint64_t Path::cost(uint64_t j, const uint64_t* w) const {
    if (j > steps_) j = steps_;
    if (w[0] == w[1] && w[1] == w[2]) return j * w[0];  // every step alike: nothing to count
    StepCounts c = counts(j);
    return c.moved[0] * w[0] + c.moved[1] * w[1] + c.moved[2] * w[2];
}

uint64_t Path::steps_within(uint64_t budget, const uint64_t* w) const {
    if (steps_ == 0) return 0;
    // With equal weights this is a division: weight 3 and budget 10 allow 3 steps. Zero weights
    // make the whole path free and must not reach the division.
    if (w[0] == w[1] && w[1] == w[2]) return w[0] == 0 ? steps_ : std::min(steps_, budget / w[0]);
    if (!pair_) {
        if (cost(steps_, w) <= budget) return steps_;
        // The largest j with cost(j) <= budget: cost(0) = 0 <= budget.
        uint64_t lo = 0, hi = steps_;
        // Keeps cost(lo) <= budget < cost(hi); the test above established it for hi = steps_.
        // Weights are unsigned, so cost never falls as j grows, and lo is the answer once the two
        // are neighbours.
        while (hi - lo > 1) {
            uint64_t mid = lo + (hi - lo) / 2;
            if (cost(mid, w) <= budget) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        return lo;
    }
    if (pair_cost(steps_, both_.count(steps_), w) <= budget) return steps_;
    return pair_steps_within(budget, w);
}

// The piece of an arc from step j0 to the next extreme of the axis's
// coordinate (or the path's end): its last step, and +1 when the coordinate
// does not decrease on it, -1 when it does not increase. On the circle, x is
// largest at index 0 and smallest at n/2; y largest at n/4, smallest at 3n/4.
void Path::arc_piece(int axis, uint64_t j0, uint64_t& j1, int& dir) const {
    const int64_t n = static_cast<int64_t>(n_);
    const int64_t top = axis == 0 ? 0 : n / 4, bottom = axis == 0 ? n / 2 : 3 * n / 4;
    const int64_t s = static_cast<int64_t>(arc_index(j0));
    auto ahead = [&](int64_t b) {
        int64_t d = floor_mod(cw_ ? s - b : b - s, n);
        // Standing on an extreme counts as a full circle away from it, so a piece is never empty
        // and the loops that advance by j1 always progress.
        return d == 0 ? n : d;
    };
    int64_t dt = ahead(top), db = ahead(bottom);
    // Heading for the top means rising. Counter-clockwise from index 0 with n = 40, x has its top
    // 40 steps ahead and its bottom 20, so the piece falls for 20 steps.
    dir = dt < db ? 1 : -1;
    j1 = j0 + static_cast<uint64_t>(dt < db ? dt : db);
    if (j1 > steps_) j1 = steps_;
}

uint64_t Path::next_cross(int axis, uint64_t from, int64_t threshold) const {
    const uint64_t none = steps_ + 1;
    if (axis < 0 || axis >= axes_ || from >= steps_) return none;
    if (kind_ == Kind::line) {
        int64_t e = end_[axis];
        int64_t now = line_offset(axis, from);
        if (e > 0 && now < threshold) {
            uint64_t j = line_reach(axis, threshold);
            return j > from && j <= steps_ ? j : none;
        }
        if (e < 0 && now >= threshold) {
            // A falling axis crosses when its offset drops to threshold - 1, a magnitude of 1 -
            // threshold: for threshold -4 that is offset -5, magnitude 5.
            uint64_t j = line_reach(axis, 1 - threshold);
            return j > from && j <= steps_ ? j : none;
        }
        return none;
    }
    if (kind_ != Kind::arc) return none;
    // Arcs: search each monotone piece that can cross.
    const bool above = offset(axis, from) >= threshold;
    uint64_t j0 = from;
    while (j0 < steps_) {
        uint64_t j1;
        int dir;
        arc_piece(axis, j0, j1, dir);
        // The coordinate is monotone on the piece, so its last step alone tells whether the piece
        // crosses. The side held in above stays valid from piece to piece, because the first
        // crossing returns.
        if (above && dir < 0 && offset(axis, j1) < threshold)
            return first_true(j0, j1, [&](uint64_t j) { return offset(axis, j) < threshold; });
        if (!above && dir > 0 && offset(axis, j1) >= threshold)
            return first_true(j0, j1, [&](uint64_t j) { return offset(axis, j) >= threshold; });
        j0 = j1;
    }
    return none;
}

uint64_t Path::next_move(int axis, uint64_t from, int dir) const {
    const uint64_t none = steps_ + 1;
    if (axis < 0 || axis >= axes_ || from >= steps_) return none;
    if (kind_ == Kind::line) {
        int64_t e = end_[axis];
        if (e == 0 || (e > 0) != (dir > 0)) return none;
        // A line's axis never turns back, so its next move is the first step whose magnitude is
        // one more than now: from offset -3, the step reaching magnitude 4.
        uint64_t j = line_reach(axis, static_cast<int64_t>(magnitude(line_offset(axis, from))) + 1);
        return j <= steps_ ? j : none;
    }
    if (kind_ != Kind::arc) return none;
    uint64_t j0 = from;
    while (j0 < steps_) {
        uint64_t j1;
        int piece_dir;
        arc_piece(axis, j0, j1, piece_dir);
        if (piece_dir == dir) {
            // On a piece running in the wanted direction, the first value that differs from v is a
            // move that way. A piece cut short by the path's end may hold none.
            const int64_t v = offset(axis, j0);
            uint64_t j = first_true(j0, j1, [&](uint64_t k) { return offset(axis, k) != v; });
            if (j <= j1) return j;
        }
        j0 = j1;
    }
    return none;
}

// On the circle, a turn by dθ moves the coordinates by (-y, x) dθ
// (counter-clockwise): the larger of |x|, |y| steps once per step, the
// smaller on the two-axis steps among them.
double Path::rate(int axis, uint64_t j, const uint64_t* w, uint64_t total) const {
    if (axis < 0 || axis >= axes_ || steps_ == 0) return 0;
    if (kind_ == Kind::line)
        return total == 0 ? 0 : static_cast<double>(end_[axis]) / static_cast<double>(total);
    if (kind_ != Kind::arc) return 0;
    int64_t x, y;
    circle_point(arc_index(j > steps_ ? steps_ : j), x, y);
    const auto ax = static_cast<double>(x < 0 ? -x : x), ay = static_cast<double>(y < 0 ? -y : y);
    const double major = std::max(ax, ay), minor = std::min(ax, ay);
    // This is the mean phase per step times major, since minor / major of the steps move both
    // axes. At (4, 3) with weights 2 and 3 it is 2 * 1 + 3 * 3 = 11, so counter-clockwise x runs
    // at -3/11 and y at 4/11.
    const double phase =
        static_cast<double>(w[0]) * (major - minor) + static_cast<double>(w[1]) * minor;
    // Zero weights can make the phase zero, which must not become a divisor.
    if (!(phase > 0)) return 0;
    const double d = axis == 0 ? -static_cast<double>(y) : static_cast<double>(x);
    return (cw_ ? -d : d) / phase;
}

int64_t Path::min_offset(int axis) const {
    int64_t lo = 0;
    if (kind_ == Kind::line) return end_[axis] < 0 ? end_[axis] : 0;
    if (kind_ != Kind::arc || steps_ == 0) return 0;
    // Extremes of a coordinate lie at the ends or where the piece turns.
    const int64_t n = static_cast<int64_t>(n_);
    const int64_t s = static_cast<int64_t>(start_);
    for (int64_t b : {int64_t{0}, n / 4, n / 2, 3 * n / 4}) {
        int64_t d = floor_mod(cw_ ? s - b : b - s, n);
        // d is how many steps the travel needs to reach that quarter point. With n = 40, start 5
        // and 10 steps counter-clockwise, index 10 (d = 5) is on the path and index 20 (d = 15) is
        // not.
        if (static_cast<uint64_t>(d) <= steps_) {
            int64_t v = offset(axis, static_cast<uint64_t>(d));
            if (v < lo) lo = v;
        }
    }
    int64_t v = offset(axis, steps_);
    return v < lo ? v : lo;
}

int64_t Path::max_offset(int axis) const {
    // Starts at 0 because the start point belongs to the path, so the result is never negative.
    int64_t hi = 0;
    if (kind_ == Kind::line) return end_[axis] > 0 ? end_[axis] : 0;
    if (kind_ != Kind::arc || steps_ == 0) return 0;
    const int64_t n = static_cast<int64_t>(n_);
    const int64_t s = static_cast<int64_t>(start_);
    for (int64_t b : {int64_t{0}, n / 4, n / 2, 3 * n / 4}) {
        int64_t d = floor_mod(cw_ ? s - b : b - s, n);
        if (static_cast<uint64_t>(d) <= steps_) {
            int64_t v = offset(axis, static_cast<uint64_t>(d));
            if (v > hi) hi = v;
        }
    }
    // An arc may end before it meets a quarter point, as from index 5 to 8 with n = 40; its
    // largest y is then at the last step.
    int64_t v = offset(axis, steps_);
    return v > hi ? v : hi;
}

}  // namespace kmc::sim
