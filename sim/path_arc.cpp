#include "path.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "path_math.h"

namespace kmc::sim {

using namespace path_math;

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

}  // namespace kmc::sim
