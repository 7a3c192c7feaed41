#include "path.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "path_math.h"

namespace kmc::sim {

using namespace path_math;

// ---------------------------------------------------------------------------
// Lines
//
// After j of L steps (L the longest magnitude) an axis of magnitude m stands
// at round(m j / L), halves rounded away from the start: floor((2 m j + L) /
// 2L). Each axis is within half a pulse of the ideal point at the same
// fraction of the path, the longest moves every step, the others at most one
// pulse per step, and every axis ends exactly at its end point.
// ---------------------------------------------------------------------------

Path Path::line(int axes, const int32_t* end) {
    Path p;
    p.kind_ = Kind::line;
    p.axes_ = axes < 2 ? 2 : (axes > PATH_MAX_AXES ? PATH_MAX_AXES : axes);
    for (int i = 0; i < p.axes_; ++i) {
        p.end_[i] = end[i];
        p.mag_[i] = magnitude(end[i]);
        if (p.mag_[i] > p.long_) p.long_ = p.mag_[i];
    }
    p.steps_ = p.long_;
    // Two shorter axes with different, non-zero magnitudes below the longest
    // move on steps that no single formula counts together.
    if (p.axes_ == 3) {
        int partial[3], count = 0;
        for (int i = 0; i < 3; ++i)
            if (p.mag_[i] != 0 && p.mag_[i] != p.long_) partial[count++] = i;
        if (count == 2 && p.mag_[partial[0]] != p.mag_[partial[1]]) {
            p.pair_ = true;
            p.minor_a_ = partial[0];
            p.minor_b_ = partial[1];
            p.both_ = PairSteps(p.long_, p.mag_[p.minor_a_], p.mag_[p.minor_b_], &cone_pool());
        }
    }
    return p;
}

int64_t Path::line_offset(int axis, uint64_t j) const {
    if (long_ == 0) return 0;
    uint64_t m = mag_[axis];
    uint64_t f = (2 * m * j + long_) / (2 * long_);
    return end_[axis] < 0 ? -static_cast<int64_t>(f) : static_cast<int64_t>(f);
}

// The first j at which the axis's magnitude of offset reaches value
// (1 <= value <= m): 2 m j + L >= 2 L value.
uint64_t Path::line_reach(int axis, int64_t value) const {
    uint64_t m = mag_[axis];
    if (value <= 0) return 0;
    if (static_cast<uint64_t>(value) > m) return steps_ + 1;
    uint64_t need = 2 * long_ * static_cast<uint64_t>(value) - long_;
    return (need + 2 * m - 1) / (2 * m);
}

StepCounts Path::line_counts(uint64_t j) const {
    StepCounts c{};
    if (j == 0) return c;
    int full = 0, partial[3], np = 0;
    for (int i = 0; i < axes_; ++i) {
        if (mag_[i] == long_) {
            ++full;
        } else if (mag_[i] != 0) {
            partial[np++] = i;
        }
    }
    auto f = [&](int i) { return magnitude(line_offset(i, j)); };
    if (np == 0) {
        c.moved[full - 1] = j;
    } else if (np == 1) {
        uint64_t more = f(partial[0]);
        c.moved[full] = more;
        c.moved[full - 1] = j - more;
    } else if (!pair_) {  // two shorter axes of one magnitude move together
        uint64_t more = f(partial[0]);
        c.moved[2] = more;
        c.moved[0] = j - more;
    } else {
        const uint64_t both = both_at(j);
        uint64_t s = f(minor_a_) + f(minor_b_);
        c.moved[2] = both;
        c.moved[1] = s - 2 * both;
        c.moved[0] = j - s + both;
    }
    return c;
}

// Steps moving both shorter axes among the first j: on from the last step
// asked for when it is near, counted otherwise.
uint64_t Path::both_at(uint64_t j) const {
    both_.prepare();
    if (j == steps_) return both_.count(j);  // a whole number of periods: no rows
    uint64_t both;
    if (j >= last_j_ && j - last_j_ <= near_steps()) {
        both = last_both_ + both_between(last_j_, j);
    } else if (j < last_j_ && last_j_ - j <= near_steps()) {
        both = last_both_ - both_between(j, last_j_);
    } else {
        both = both_.count(j);
    }
    last_j_ = j;
    last_both_ = both;
    return both;
}

// Steps from + 1 .. to moving both shorter axes, one by one.
uint64_t Path::both_between(uint64_t from, uint64_t to) const {
    PairSteps::Stepper s = both_.stepper(from);
    uint64_t k = 0;
    for (uint64_t j = from; j < to; ++j) {
        k += s.next_moves() == 3 ? 1 : 0;
        s.step();
    }
    return k;
}

uint64_t Path::pair_cost(uint64_t j, uint64_t both, const uint64_t* w) const {
    const uint64_t s = both_.moves(mag_[minor_a_], j) + both_.moves(mag_[minor_b_], j);
    return (j - s + both) * w[0] + (s - 2 * both) * w[1] + both * w[2];
}

// The largest j with cost(j) <= budget, given cost(steps) > budget. Every
// step costs between the least and the largest weight, and about the mean:
// from the last step asked for, or from a count at the step the mean
// gives, the answer lies within a bound that a few counts narrow to where
// going on step by step is cheaper. The steps go on from the known step
// below the answer, or back from the one above it.
uint64_t Path::pair_steps_within(uint64_t budget, const uint64_t* w) const {
    struct Known {
        uint64_t j, both, cost;
    };
    both_.prepare();
    const uint64_t wmin = std::min({w[0], w[1], w[2]});
    const uint64_t total = pair_cost(steps_, both_.count(steps_), w);
    Known below{0, 0, 0}, above{steps_, both_.count(steps_), total};
    uint64_t lo = 0, hi = steps_ - 1;  // the answer's bounds
    auto learn = [&](uint64_t j, uint64_t both) {
        const Known k{j, both, pair_cost(j, both, w)};
        if (k.cost <= budget) {
            if (j >= below.j) below = k;
            lo = std::max(lo, j);
            hi = std::min(hi, j + (budget - k.cost) / wmin);
        } else {
            if (j <= above.j) above = k;
            hi = std::min(hi, j - 1);
            const uint64_t back = (k.cost - budget + wmin - 1) / wmin;
            lo = std::max(lo, j > back ? j - back : 0);
        }
    };
    if (last_j_ < steps_) learn(last_j_, last_both_);
    const double mean = static_cast<double>(total) / static_cast<double>(steps_);
    bool halve = false;
    for (int i = 0; i < 64 && std::min(hi - below.j, above.j - lo) > near_steps(); ++i) {
        const uint64_t width = hi - lo;
        uint64_t j = lo + width / 2;
        if (!halve) {
            const double ahead = static_cast<double>(budget - below.cost) / mean;
            j = std::clamp<uint64_t>(below.j + static_cast<uint64_t>(ahead), lo, hi);
        }
        learn(j, both_.count(j));
        halve = !halve && hi - lo > width / 2;
    }
    PairSteps::Stepper s = both_.stepper(below.j);
    Known k = below;
    if (hi - below.j <= above.j - lo) {
        for (;;) {  // on from below while the next step fits
            const int moves = s.next_moves();
            const uint64_t step = w[(moves & 1) + (moves >> 1)];
            if (k.cost + step > budget) break;
            k.cost += step;
            k.both += moves == 3 ? 1 : 0;
            s.step();
            ++k.j;
        }
    } else {
        s = both_.stepper(above.j);
        k = above;
        while (k.cost > budget) {  // back from above until it fits
            const int moves = s.last_moves();
            k.cost -= w[(moves & 1) + (moves >> 1)];
            k.both -= moves == 3 ? 1 : 0;
            s.step_back();
            --k.j;
        }
    }
    last_j_ = k.j;
    last_both_ = k.both;
    return k.j;
}

}  // namespace kmc::sim
