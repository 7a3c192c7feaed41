#include "pair_steps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "path_math.h"

namespace kmc::sim {
namespace {

using path_math::floor_sum;
using path_math::pairs;

int64_t floor_div(int64_t a, int64_t b) {  // b != 0
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) {  // b != 0
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) == (b < 0)) ? q + 1 : q;
}

uint64_t mod(int64_t v, uint64_t m) {  // m <= 2^62
    const auto s = static_cast<int64_t>(m);
    const int64_t r = v % s;
    return static_cast<uint64_t>(r < 0 ? r + s : r);
}

uint64_t mul_mod(uint64_t a, uint64_t b, uint64_t m) {  // a, b < m <= 2^32
    return a * b % m;
}

// g = gcd(a, b) = x a + y b, for a, b >= 0 below 2^40.
void ext_gcd(int64_t a, int64_t b, int64_t& g, int64_t& x, int64_t& y) {
    int64_t x0 = 1, y0 = 0, x1 = 0, y1 = 1;
    while (b != 0) {
        const int64_t q = a / b;
        a = std::exchange(b, a - q * b);
        x0 = std::exchange(x1, x0 - q * x1);
        y0 = std::exchange(y1, y0 - q * y1);
    }
    g = a;
    x = x0;
    y = y0;
}

// Points (base, base) + m (g1, v) + k (0, g2) (0 <= v < g2) in the rectangle
// u0 <= u < u1, v0 <= v < v1: the column of each m holds the k between two
// floors of a line in m, so two floor sums give them all.
uint64_t lattice_in_rect(int64_t base, int64_t g1, int64_t v, int64_t g2, int64_t u0, int64_t u1,
                         int64_t v0, int64_t v1) {
    const int64_t m_lo = ceil_div(u0 - base, g1), m_hi = floor_div(u1 - 1 - base, g1);
    if (m_hi < m_lo || v1 <= v0) return 0;
    const auto columns = static_cast<uint64_t>(m_hi - m_lo + 1);
    const int64_t w0 = base + m_lo * v;
    // Column i holds floor((top - i v) / g2) - floor((bottom - i v) / g2)
    // points; with -i v = i (g2 - v) - i g2 the terms -i cancel.
    const auto rise = static_cast<uint64_t>(g2 - v);
    auto below = [&](int64_t b) {  // the sum of floor((b + i rise) / g2), modulo 2^64
        const int64_t q = floor_div(b, g2);
        return static_cast<uint64_t>(q) * columns + floor_sum(columns, static_cast<uint64_t>(g2),
                                                              rise,
                                                              static_cast<uint64_t>(b - q * g2));
    };
    return below(v1 - 1 - w0) - below(v0 - 1 - w0);
}

}  // namespace

PairSteps::PairSteps(uint64_t steps, uint64_t a, uint64_t b, ConePool* pool)
    : l_(steps), a_(a), b_(b) {
    const auto n = static_cast<int64_t>(2 * steps);
    const auto ia = static_cast<int64_t>(2 * a), ib = static_cast<int64_t>(2 * b);
    // Of each axis, the smaller of its moving and its resting side.
    not_a_ = 2 * a > steps;
    not_b_ = 2 * b > steps;
    u0_ = not_a_ ? ia : 0;
    u1_ = not_a_ ? n : ia;
    v0_ = not_b_ ? ib : 0;
    v1_ = not_b_ ? n : ib;
    period_ = steps / std::gcd(steps, std::gcd(a, b));
    const uint64_t p = period_;

    // The lattice of the points j (2a, 2b) + 2L Z^2, each with its step
    // number modulo P, in Hermite form: (g1, v) for the step s of
    // s 2a + t 2L = g1, and (0, g2) spanning the points with u = 0, which
    // are the multiples of (0, 2b 2L / g1) (step 2L / g1) and of (0, 2L).
    int64_t g1 = 0, s = 0, t = 0;
    ext_gcd(ia, n, g1, s, t);
    uint64_t s1 = mod(s, p);
    auto v = static_cast<int64_t>(mul_mod(
        static_cast<uint64_t>(ib), mod(s, static_cast<uint64_t>(n)), static_cast<uint64_t>(n)));
    const uint64_t rows_step = static_cast<uint64_t>(n / g1);
    const auto c = static_cast<int64_t>(mul_mod(
        static_cast<uint64_t>(ib), rows_step % static_cast<uint64_t>(n), static_cast<uint64_t>(n)));
    int64_t g2 = n;
    uint64_t s2 = 0;
    if (c != 0) {
        int64_t x = 0, y = 0;
        ext_gcd(n, c, g2, x, y);
        s2 = mul_mod(mod(y, p), rows_step % p, p);
    }
    const int64_t k = v / g2;
    v -= k * g2;
    s1 = (s1 + p - mul_mod(mod(k, p), s2, p)) % p;

    // Lagrange reduction: e1 the shortest vector, e2 the next.
    int64_t e1u = g1, e1v = v, e2u = 0, e2v = g2;
    auto norm = [](int64_t x, int64_t y) {
        return static_cast<double>(x) * static_cast<double>(x) +
               static_cast<double>(y) * static_cast<double>(y);
    };
    for (int i = 0; i < 256; ++i) {
        if (norm(e1u, e1v) > norm(e2u, e2v)) {
            std::swap(e1u, e2u);
            std::swap(e1v, e2v);
            std::swap(s1, s2);
        }
        const double dot = static_cast<double>(e1u) * static_cast<double>(e2u) +
                           static_cast<double>(e1v) * static_cast<double>(e2v);
        if (2 * std::fabs(dot) <= norm(e1u, e1v)) break;
        const auto mu = static_cast<int64_t>(std::llround(dot / norm(e1u, e1v)));
        e2u -= mu * e1u;
        e2v -= mu * e1v;
        s2 = (s2 + p - mul_mod(mod(mu, p), s1, p)) % p;
    }
    e1u_ = e1u;
    e1v_ = e1v;
    e2u_ = e2u;
    e2v_ = e2v;
    s1_ = s1;
    s2_ = s2;

    // Rows through the rectangle: the e2 coordinate y of its corners
    // relative to the point of step 0, (L, L), with a margin for rounding.
    const double det = static_cast<double>(e1u) * static_cast<double>(e2v) -
                       static_cast<double>(e1v) * static_cast<double>(e2u);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    const auto base = static_cast<int64_t>(steps);
    for (const int64_t cu : {u0_, u1_ - 1}) {
        for (const int64_t cv : {v0_, v1_ - 1}) {
            const double qu = static_cast<double>(cu - base), qv = static_cast<double>(cv - base);
            const double y = (static_cast<double>(e1u) * qv - static_cast<double>(e1v) * qu) / det;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    }
    y0_ = static_cast<int64_t>(std::floor(lo)) - 1;
    y1_ = static_cast<int64_t>(std::ceil(hi)) + 1;
    rows_ = static_cast<uint64_t>(y1_ - y0_ + 1);
    narrow_ = u1_ - u0_ <= v1_ - v0_ ? (not_a_ ? steps - a : a) : (not_b_ ? steps - b : b);
    by_steps_ = narrow_ <= 2 * rows_;
    per_period_ = lattice_in_rect(base, g1, v, g2, u0_, u1_, v0_, v1_);

    // The box of step numbers 1..j and the rectangle, over (k, U, V): a
    // step k with its two axes' wraps U and V.
    const int64_t w[3][3] = {{1, 0, 0}, {ia, -n, 0}, {ib, 0, -n}};
    const double sides[3] = {static_cast<double>(steps), static_cast<double>(u1_ - u0_),
                             static_cast<double>(v1_ - v0_)};
    const uint64_t cost = by_steps_ ? 4 * narrow_ : 64 * rows_;
    by_box_ = cost > 4096 && box_.init(w, sides) && 128 * box_.planes() < cost;
    if (by_box_) by_steps_ = false;
    if (without_cones_cost() > CONES_FROM) pool_ = pool;

    rem_[0] = p;
    rem_[1] = s1_;
    for (int i = 1; i + 1 < CHAIN_MAX && rem_[i] != 0; ++i) {
        quo_[i] = rem_[i - 1] / rem_[i];
        rem_[i + 1] = rem_[i - 1] % rem_[i];
    }
}

// floor_sum(n, P, s1, b) - floor_sum(n, P, s1, c) (c <= b), both sums in
// step: at level i the modulus is r[i - 1] and the slope r[i], and the next
// level's slope reduces by quo[i]; the two only differ in n and b.
uint64_t PairSteps::row_sums(uint64_t n, uint64_t b, uint64_t c) const {
    uint64_t sum = 0, nc = n;
    bool b_on = true, c_on = true;
    for (int i = 1; i < CHAIN_MAX && (b_on || c_on); ++i) {
        const uint64_t m = rem_[i - 1], a = rem_[i], q = quo_[i];
        if (b_on) {
            if (b >= m) {
                sum += n * (b / m);
                b %= m;
            }
            const uint64_t top = a * n + b;
            if (top < m) {
                b_on = false;
            } else {
                n = top / m;
                b = top % m;
                sum += pairs(n) * q;
            }
        }
        if (c_on) {
            if (c >= m) {
                sum -= nc * (c / m);
                c %= m;
            }
            const uint64_t top = a * nc + c;
            if (top < m) {
                c_on = false;
            } else {
                nc = top / m;
                c = top % m;
                sum -= pairs(nc) * q;
            }
        }
    }
    return sum;
}

// The narrow side's own steps up to j, each checked against the other side.
// An axis of magnitude m moves on its k-th move at step ceil((2k - 1) L /
// 2m); it rests on step j when (2 (L - m) j + L - 1) mod 2L < 2 (L - m), its
// k-th rest at step ceil((2k - 1) L + 1) / 2 (L - m)).
uint64_t PairSteps::by_steps(uint64_t j) const {
    const bool on_a = u1_ - u0_ <= v1_ - v0_;
    const uint64_t m = on_a ? a_ : b_, other = on_a ? b_ : a_;
    const bool rest = on_a ? not_a_ : not_b_, other_rest = on_a ? not_b_ : not_a_;
    const uint64_t two_l = 2 * l_;
    const uint64_t span = rest ? 2 * (l_ - m) : 2 * m;
    const uint64_t events = rest ? j - moves(m, j) : moves(m, j);
    uint64_t hits = 0;
    for (uint64_t k = 1; k <= events; ++k) {
        const uint64_t lead = (2 * k - 1) * l_ + (rest ? 1 : 0);
        const uint64_t step = (lead + span - 1) / span;
        const bool moved = (2 * other * step + l_) % two_l < 2 * other;
        hits += moved != other_rest ? 1 : 0;
    }
    return hits;
}

// The points of the rectangle whose step number is in 1..j (j >= 1).
uint64_t PairSteps::in_rect(uint64_t j) const {
    const uint64_t p = period_;
    const uint64_t whole = j / p, part = j % p;
    const auto base = static_cast<int64_t>(l_);
    uint64_t total = 0;
    for (int64_t y = y0_; y <= y1_; ++y) {
        // Points (L, L) + y e2 + x e1 of the row inside the rectangle.
        const int64_t cu = base + y * e2u_, cv = base + y * e2v_;
        int64_t xlo = INT64_MIN, xhi = INT64_MAX;
        bool empty = false;
        auto within = [&](int64_t c, int64_t e, int64_t lo, int64_t hi) {  // lo <= c + x e < hi
            if (e == 0) {
                empty = empty || c < lo || c >= hi;
                return;
            }
            const int64_t a = e > 0 ? ceil_div(lo - c, e) : ceil_div(hi - 1 - c, e);
            const int64_t b = e > 0 ? floor_div(hi - 1 - c, e) : floor_div(lo - c, e);
            xlo = std::max(xlo, a);
            xhi = std::min(xhi, b);
        };
        within(cu, e1u_, u0_, u1_);
        within(cv, e1v_, v0_, v1_);
        if (empty || xlo > xhi) continue;
        const auto count = static_cast<uint64_t>(xhi - xlo) + 1;
        total += whole * count;
        if (part == 0) continue;
        // Step numbers r = (s1 x + s2 y) mod P in 1..part: the floors of
        // (s1 x + b - 1 + P) / P and (s1 x + b - part - 1 + P) / P differ
        // by one exactly there.
        const uint64_t b = (mul_mod(mod(xlo, p), s1_, p) + mul_mod(mod(y, p), s2_, p)) % p;
        total += row_sums(count, b + p - 1, b + p - 1 - part);
    }
    return total;
}

// The points of the rectangle whose step number is in 1..j, plane by plane.
uint64_t PairSteps::in_box(uint64_t j) const {
    const auto base = static_cast<int64_t>(l_);
    const int64_t lo[3] = {1, u0_ - base, v0_ - base};
    const int64_t hi[3] = {static_cast<int64_t>(j) + 1, u1_ - base, v1_ - base};
    return box_.count(lo, hi);
}

void PairSteps::build_cones(int work) const {
    if (pool_ == nullptr) return;
    if (cones_ == Cones::none) {
        lease_ = pool_->take();
        lease_.cones->start(l_, a_, b_);
        cones_ = Cones::building;
    }
    if (cones_ != Cones::building) return;
    if (!pool_->holds(lease_)) {  // a later line has taken the slot
        cones_ = Cones::failed;
        return;
    }
    const int done = lease_.cones->build(work);
    if (done != 0) cones_ = done > 0 ? Cones::ready : Cones::failed;
}

uint64_t PairSteps::count(uint64_t j) const {
    if (j > l_) j = l_;
    if (pool_ != nullptr && period_ != 0 && j % period_ != 0) {
        if (!cones()) build_cones(BUILD_WORK);
        if (cones()) return lease_.cones->count(j);
    }
    return count_without_cones(j);
}

uint64_t PairSteps::count_without_cones(uint64_t j) const {
    return count_with(j, by_steps_ ? 1 : by_box_ ? 2 : 0);
}

uint64_t PairSteps::count_by_rows(uint64_t j) const {
    return count_with(j, 0);
}

uint64_t PairSteps::count_with(uint64_t j, int how) const {
    if (period_ == 0 || j == 0) return 0;
    if (j > l_) j = l_;
    const uint64_t h = j % period_ == 0 ? (j / period_) * per_period_
                       : how == 1       ? by_steps(j)
                       : how == 2       ? in_box(j)
                                        : in_rect(j);
    const uint64_t fa = moves(a_, j), fb = moves(b_, j);
    // h counts the steps of the rectangle's sides: moving or resting.
    if (!not_a_ && !not_b_) return h;
    if (not_a_ && !not_b_) return fb - h;  // b moves, a rests
    if (!not_a_ && not_b_) return fa - h;
    return h + fa + fb - j;  // both rest
}

bool PairSteps::both(uint64_t j) const {
    const uint64_t n = 2 * l_;
    return (2 * a_ * j + l_) % n < 2 * a_ && (2 * b_ * j + l_) % n < 2 * b_;
}

}  // namespace kmc::sim
