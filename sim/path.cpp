#include "path.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kmc::sim {

namespace {

uint64_t magnitude(int64_t v) {
    return v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
}

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t floor_mod(int64_t a, int64_t b) {  // b > 0, result in [0, b)
    return a - floor_div(a, b) * b;
}

uint64_t isqrt(uint64_t d) {  // d <= 2^63
    uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(d)));
    while (s > 0 && s * s > d) --s;
    while ((s + 1) * (s + 1) <= d) ++s;
    return s;
}

// The first j in (lo, hi] with pred(j), for a predicate false up to some
// step and true from it on; hi + 1 when pred(hi) is false.
template <typename Pred>
uint64_t first_true(uint64_t lo, uint64_t hi, Pred pred) {
    if (hi <= lo || !pred(hi)) return hi + 1;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (pred(mid)) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

}  // namespace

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
            p.both_ = PairSteps(p.long_, p.mag_[p.minor_a_], p.mag_[p.minor_b_]);
            p.near_ = std::max<uint64_t>(1024, p.both_.count_cost());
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
    if (j == steps_) return both_.count(j);  // a whole number of periods: no rows
    uint64_t both;
    if (j >= last_j_ && j - last_j_ <= near_) {
        both = last_both_ + both_between(last_j_, j);
    } else if (j < last_j_ && last_j_ - j <= near_) {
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
    for (int i = 0; i < 64 && std::min(hi - below.j, above.j - lo) > near_; ++i) {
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

// ---------------------------------------------------------------------------
// Arcs
//
// The raster circle about the centre (a whole-pulse point, since the centre
// is given relative to the start) is fixed by the squared radius r2 alone.
// With g(t) = round(sqrt(r2 - t^2)), it is made of four regions, one around
// each half-axis, and up to four diagonal points joining them:
//   right  (g(t), t)    for -tm <= t <= tm,
//   top    (-t, g(t)),  left (-g(t), -t),  bottom (t, -g(t)),
// where tm is the largest t with t < g(t), each region being the previous
// one turned by 90 degrees counter-clockwise. Within a region the major
// coordinate moves one pulse per step and the minor one at most one.
// Between two regions the path steps diagonally from (g(tm), tm) to
// (tm, g(tm)) when g(tm) = tm + 1, or through the diagonal point (u, u),
// u = tm + 1, when g(tm) = tm + 2; that point is also taken when it lies
// exactly on the circle, so that a start point at 45 degrees is on the
// raster. Every point is within half a pulse of the circle, the start point
// (exactly on it) is a raster point, and the raster is closed, so a full
// circle returns exactly to its start.
//
// Circle indices run counter-clockwise from the point at angle 0, (g(0), 0);
// the region parameter t of quarter q is at index q * quarter + t.
// ---------------------------------------------------------------------------

int64_t Path::round_root(uint64_t d) const {
    uint64_t s = isqrt(d);
    return static_cast<int64_t>(d > s * s + s ? s + 1 : s);
}

void Path::circle_point(uint64_t index, int64_t& x, int64_t& y) const {
    uint64_t c = (index + static_cast<uint64_t>(tm_)) % n_;
    uint64_t q = c / quarter_, w = c % quarter_;
    int64_t px, py;
    if (w <= 2 * static_cast<uint64_t>(tm_)) {
        int64_t t = static_cast<int64_t>(w) - tm_;
        px = g(t);
        py = t;
    } else {
        px = py = tm_ + 1;
    }
    for (uint64_t k = 0; k < q; ++k) {  // turn by 90 degrees counter-clockwise
        int64_t tx = px;
        px = -py;
        py = tx;
    }
    x = px;
    y = py;
}

uint64_t Path::circle_index(int64_t x, int64_t y) const {
    const int64_t q4 = static_cast<int64_t>(quarter_);
    const int64_t n = static_cast<int64_t>(n_);
    int64_t ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    int64_t c;
    if (ax == ay) {  // a diagonal point
        int64_t q = x > 0 ? (y > 0 ? 0 : 3) : (y > 0 ? 1 : 2);
        c = q * q4 + 2 * tm_ + 1;
    } else if (x > ay) {
        c = tm_ + y;
    } else if (y > ax) {
        c = q4 + tm_ - x;
    } else if (-x > ay) {
        c = 2 * q4 + tm_ - y;
    } else {
        c = 3 * q4 + tm_ + x;
    }
    return static_cast<uint64_t>(floor_mod(c - tm_, n));
}

// Two-axis steps among the counter-clockwise steps ending at indices 1 ..
// index, for any index (the raster repeats every n points).
uint64_t Path::circle_diagonals(int64_t index) const {
    const int64_t n = static_cast<int64_t>(n_);
    const int64_t q4 = static_cast<int64_t>(quarter_);
    const int64_t e = g(tm_) - tm_;  // 1 or 2
    const int64_t g0 = g(0);
    const int64_t region = 2 * (g0 - g(tm_));  // steps within one region
    const int64_t join = ins_ ? (e == 2 ? 2 : 0) : 1;
    const int64_t per_quarter = region + join;
    // Diagonal steps ending at quarter offsets 1 .. w (w < quarter).
    auto within = [&](int64_t w) -> int64_t {
        if (w <= 2 * tm_) {
            int64_t t1 = -tm_ + w;  // steps from t to t + 1, -tm <= t < t1
            return t1 <= 0 ? g(t1) - g(-tm_) : (g0 - g(-tm_)) + (g0 - g(t1));
        }
        return region + (e == 2 ? 1 : 0);
    };
    auto from_zero = [&](int64_t c) -> int64_t {  // steps ending at c' = 1 .. c
        int64_t whole = floor_div(c, n);
        int64_t r = c - whole * n;
        return whole * 4 * per_quarter + (r / q4) * per_quarter + within(r % q4);
    };
    return static_cast<uint64_t>(from_zero(index + tm_) - from_zero(tm_));
}

Path Path::arc(bool clockwise, int32_t end_x, int32_t end_y, int32_t centre_x, int32_t centre_y) {
    Path p;
    p.kind_ = Kind::arc;
    p.axes_ = 2;
    p.cw_ = clockwise;
    p.sx_ = -static_cast<int64_t>(centre_x);
    p.sy_ = -static_cast<int64_t>(centre_y);
    p.r2_ = magnitude(p.sx_) * magnitude(p.sx_) + magnitude(p.sy_) * magnitude(p.sy_);
    if (p.r2_ == 0) return p;

    // tm: the largest t >= 0 with t < g(t), that is with 2 t^2 + t < r2.
    auto below = [&](int64_t t) {
        return 2 * static_cast<uint64_t>(t * t) + static_cast<uint64_t>(t) < p.r2_;
    };
    int64_t t = static_cast<int64_t>(std::sqrt(static_cast<double>(p.r2_) / 2.0));
    while (t > 0 && !below(t)) --t;
    while (below(t + 1)) ++t;
    p.tm_ = t;
    const int64_t u = t + 1;
    p.ins_ = p.g(t) - t == 2 || p.r2_ == 2 * static_cast<uint64_t>(u * u);
    p.quarter_ = 2 * static_cast<uint64_t>(t) + 1 + (p.ins_ ? 1 : 0);
    p.n_ = 4 * p.quarter_;
    p.start_ = p.circle_index(p.sx_, p.sy_);

    // The end: the raster point nearest to the circle point nearest to the
    // given end (taken relative to the centre). Candidates lie around the
    // region parameter of that circle point; ties go to the earlier point.
    const int64_t ex = static_cast<int64_t>(end_x) + p.sx_;
    const int64_t ey = static_cast<int64_t>(end_y) + p.sy_;
    uint64_t end_index = p.start_;
    if (ex != 0 || ey != 0) {
        const double r = std::sqrt(static_cast<double>(p.r2_));
        const double len = std::hypot(static_cast<double>(ex), static_cast<double>(ey));
        const double px = r * static_cast<double>(ex) / len;
        const double py = r * static_cast<double>(ey) / len;
        const int64_t aex = ex < 0 ? -ex : ex, aey = ey < 0 ? -ey : ey;
        int64_t q;
        double ts;
        if (ex > 0 && aey <= ex) {
            q = 0;
            ts = py;
        } else if (ey > 0 && aex <= ey) {
            q = 1;
            ts = -px;
        } else if (ex < 0 && aey <= -ex) {
            q = 2;
            ts = -py;
        } else {
            q = 3;
            ts = px;
        }
        int64_t tc = static_cast<int64_t>(std::llround(ts));
        if (tc > p.tm_) tc = p.tm_;
        if (tc < -p.tm_) tc = -p.tm_;
        const int64_t n = static_cast<int64_t>(p.n_);
        const int64_t guess = q * static_cast<int64_t>(p.quarter_) + tc;
        double best = 0;
        uint64_t best_travel = 0;
        for (int64_t k = -3; k <= 3; ++k) {
            uint64_t idx = static_cast<uint64_t>(floor_mod(guess + k, n));
            int64_t cx, cy;
            p.circle_point(idx, cx, cy);
            double dx = static_cast<double>(cx) - px, dy = static_cast<double>(cy) - py;
            double d = dx * dx + dy * dy;
            int64_t diff = clockwise ? static_cast<int64_t>(p.start_) - static_cast<int64_t>(idx)
                                     : static_cast<int64_t>(idx) - static_cast<int64_t>(p.start_);
            uint64_t travel = static_cast<uint64_t>(floor_mod(diff, n));
            if (travel == 0) travel = p.n_;
            if (k == -3 || d < best || (d == best && travel < best_travel)) {
                best = d;
                best_travel = travel;
                end_index = idx;
            }
        }
    }
    int64_t diff = clockwise ? static_cast<int64_t>(p.start_) - static_cast<int64_t>(end_index)
                             : static_cast<int64_t>(end_index) - static_cast<int64_t>(p.start_);
    p.steps_ = static_cast<uint64_t>(floor_mod(diff, static_cast<int64_t>(p.n_)));
    if (p.steps_ == 0) p.steps_ = p.n_;
    return p;
}

uint64_t Path::arc_index(uint64_t j) const {
    const int64_t n = static_cast<int64_t>(n_);
    int64_t jj = static_cast<int64_t>(j % n_);
    int64_t s = static_cast<int64_t>(start_);
    return static_cast<uint64_t>(floor_mod(cw_ ? s - jj : s + jj, n));
}

uint64_t Path::arc_diagonals(uint64_t j) const {
    const int64_t s = static_cast<int64_t>(start_);
    const int64_t jj = static_cast<int64_t>(j);
    // A clockwise step from i to i - 1 is the counter-clockwise step from
    // i - 1 to i travelled backwards.
    return cw_ ? circle_diagonals(s) - circle_diagonals(s - jj)
               : circle_diagonals(s + jj) - circle_diagonals(s);
}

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
    if (w[0] == w[1] && w[1] == w[2]) return w[0] == 0 ? steps_ : std::min(steps_, budget / w[0]);
    if (!pair_) {
        if (cost(steps_, w) <= budget) return steps_;
        // The largest j with cost(j) <= budget: cost(0) = 0 <= budget.
        uint64_t lo = 0, hi = steps_;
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
        return d == 0 ? n : d;
    };
    int64_t dt = ahead(top), db = ahead(bottom);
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
    const double phase =
        static_cast<double>(w[0]) * (major - minor) + static_cast<double>(w[1]) * minor;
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
        if (static_cast<uint64_t>(d) <= steps_) {
            int64_t v = offset(axis, static_cast<uint64_t>(d));
            if (v < lo) lo = v;
        }
    }
    int64_t v = offset(axis, steps_);
    return v < lo ? v : lo;
}

int64_t Path::max_offset(int axis) const {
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
    int64_t v = offset(axis, steps_);
    return v > hi ? v : hi;
}

}  // namespace kmc::sim
