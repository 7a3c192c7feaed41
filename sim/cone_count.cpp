#include "cone_count.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "path_math.h"
#include "wide_int.h"

namespace kmc::sim {
namespace {

constexpr uint64_t PRIME = 2147483647;              // 2^31 - 1, above every count
constexpr uint64_t OFFSET = PRIME << 30;            // a multiple of it above any |floor|
constexpr int64_t ENTRY_MAX = int64_t{1} << 40;     // generators
constexpr int64_t ENTRY_NORMAL = int64_t{1} << 32;  // face normals
constexpr int64_t QA_MAX = int64_t{1} << 28;        // a floor's slope in j
constexpr int64_t QB_MAX = int64_t{1} << 58;        // and its offset
constexpr int LLL_ROUNDS = 400;
constexpr int64_t BASIS_MAX = int64_t{1} << 34;  // the reduced basis's entries

// x modulo the prime give or take: below PRIME + 8 for any x.
inline uint64_t fold(uint64_t x) {
    x = (x & PRIME) + (x >> 31);
    return (x & PRIME) + (x >> 31);
}

inline uint64_t reduce(uint64_t x) {
    x = fold(x);
    return x >= PRIME ? x - PRIME : x;
}

inline uint64_t mul_mod(uint64_t x, uint64_t y) {  // x, y < 2^32
    return reduce(x * y);
}

uint64_t inverse_mod(uint64_t x) {  // 0 < x < PRIME: x^(PRIME - 2)
    uint64_t r = 1, e = PRIME - 2;
    while (e != 0) {
        if ((e & 1) != 0) r = mul_mod(r, x);
        x = mul_mod(x, x);
        e >>= 1;
    }
    return r;
}

// The high word of x y.
inline uint64_t mul_high(uint64_t x, uint64_t y) {
#if defined(__SIZEOF_INT128__) && !defined(KMC_LATTICE_PORTABLE_WIDE)
    __extension__ typedef unsigned __int128 u128;  // NOLINT(modernize-use-using)
    return static_cast<uint64_t>((static_cast<u128>(x) * y) >> 64);
#else
    const uint64_t x0 = x & 0xffffffffu, x1 = x >> 32, y0 = y & 0xffffffffu, y1 = y >> 32;
    const uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

// Floors and remainders of division by a fixed d > 0.
class Divider {
public:
    explicit Divider(int64_t d) : d_(d) {}
    int64_t floor(int64_t x, int64_t& rem) const {
        const int64_t q = path_math::floor_div(x, d_);
        rem = x - q * d_;
        return q;
    }
    int64_t mod(int64_t x) const { return path_math::floor_mod(x, d_); }

private:
    int64_t d_;
};

i128 wide_abs(i128 v) {
    return v < 0 ? -v : v;
}

bool fits(i128 v, int64_t bound) {
    return v > -bound && v < bound;
}

// A triangular basis h of the lattice det(G) G^-1 Z^3 for the matrix G of
// columns g, which holds d Z^3 (d = |det G|): the columns of det(G) G^-1
// (cross products of the generators, modulo d) and d e_i made echelon by
// Euclid's steps on each coordinate in turn, all but the pivot reduced
// modulo d on the way, so every entry is below d < 2^31.
void echelon(const int64_t g[3][3], int64_t d, int64_t h[3][3]) {
    const Divider by(d);
    int64_t gm[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) gm[i][c] = by.mod(g[i][c]);
    }
    int64_t gen[4][3];
    int n = 3;
    for (int i = 0; i < 3; ++i) {  // row i of the adjugate: g[i+1] x g[i+2]
        const int64_t* u = gm[(i + 1) % 3];
        const int64_t* v = gm[(i + 2) % 3];
        for (int c = 0; c < 3; ++c) {
            const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            gen[c][i] = by.mod(u[c1] * v[c2] - u[c2] * v[c1]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) gen[n][c] = c == i ? d : 0;
        ++n;
        int pivot = 0;
        while (gen[pivot][i] == 0) ++pivot;
        for (int c = 0; c < 3; ++c) std::swap(gen[0][c], gen[pivot][c]);
        for (int k = 1; k < n; ++k) {
            if (gen[k][i] == 0) continue;
            // (x, y) -> (s x + t y, (b x - a y) / g) with s a + t b = g.
            int64_t a = gen[0][i], b = gen[k][i];
            int64_t s0 = 1, t0 = 0, s1 = 0, t1 = 1;
            auto r0 = static_cast<uint32_t>(a), r1 = static_cast<uint32_t>(b);  // 0 <= a, b <= d
            while (r1 != 0) {
                const uint32_t q = r0 / r1;
                const uint32_t r2 = r0 - q * r1;
                const int64_t s2 = s0 - q * s1, t2 = t0 - q * t1;
                r0 = r1;
                r1 = r2;
                s0 = s1;
                s1 = s2;
                t0 = t1;
                t1 = t2;
            }
            const auto gcd = static_cast<int64_t>(r0);  // s0 a + t0 b = gcd
            a /= gcd;
            b /= gcd;
            for (int c = i + 1; c < 3; ++c) {
                const int64_t x = gen[0][c], y = gen[k][c];
                gen[0][c] = by.mod(x * s0 + y * t0);
                gen[k][c] = by.mod(x * b - y * a);
            }
            gen[0][i] = gcd;
            gen[k][i] = 0;
        }
        for (int c = 0; c < 3; ++c) h[i][c] = gen[0][c];
        // The rest, without the pivot and any vector now zero.
        int m = 0;
        for (int k = 1; k < n; ++k) {
            if (gen[k][0] == 0 && gen[k][1] == 0 && gen[k][2] == 0) continue;
            for (int c = 0; c < 3; ++c) gen[m][c] = gen[k][c];
            ++m;
        }
        n = m;
    }
}

// A short nonzero vector v of the lattice spanned by the rows of h, in the
// largest coordinate: the basis reduced (Lenstra-Lenstra-Lovasz, the
// vectors exact, their orthogonal parts in floating point), then the
// smallest of its combinations with coefficients in -1..1. Any vector
// serves the split; a short one keeps the pieces few.
bool short_vector(const int64_t h[3][3], int64_t v[3]) {
    int64_t b[3][3];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 3; ++i) b[c][i] = h[c][i];
    }
    double mu[3][3] = {}, norm[3] = {};
    auto orthogonalise = [&]() {
        double star[3][3];
        for (int i = 0; i < 3; ++i) {
            double bi[3];
            for (int c = 0; c < 3; ++c) bi[c] = static_cast<double>(b[i][c]);
            for (int c = 0; c < 3; ++c) star[i][c] = bi[c];
            for (int j = 0; j < i; ++j) {
                mu[i][j] = (bi[0] * star[j][0] + bi[1] * star[j][1] + bi[2] * star[j][2]) / norm[j];
                for (int c = 0; c < 3; ++c) star[i][c] -= mu[i][j] * star[j][c];
            }
            norm[i] = star[i][0] * star[i][0] + star[i][1] * star[i][1] + star[i][2] * star[i][2];
            if (!(norm[i] > 0)) return false;
        }
        return true;
    };
    int k = 1;
    for (int round = 0; k < 3 && round < LLL_ROUNDS; ++round) {
        if (!orthogonalise()) return false;
        // Size reduction leaves the orthogonal parts as they are: only the
        // coefficients on the earlier vectors change.
        for (int j = k - 1; j >= 0; --j) {
            if (std::fabs(mu[k][j]) <= 0.5) continue;
            const double qd = std::nearbyint(mu[k][j]);
            double longest = 0;
            for (int c = 0; c < 3; ++c)
                longest = std::fmax(longest, std::fabs(static_cast<double>(b[j][c])));
            if (!(std::fabs(qd) * longest < 4.0e18)) return false;  // q b[j] within 64 bits
            const auto q = static_cast<int64_t>(qd);
            for (int c = 0; c < 3; ++c) {
                b[k][c] -= q * b[j][c];
                if (!(b[k][c] > -BASIS_MAX && b[k][c] < BASIS_MAX)) return false;
            }
            mu[k][j] -= qd;
            for (int l = 0; l < j; ++l) mu[k][l] -= qd * mu[j][l];
        }
        if (norm[k] >= (0.75 - mu[k][k - 1] * mu[k][k - 1]) * norm[k - 1]) {
            ++k;
        } else {
            for (int c = 0; c < 3; ++c) std::swap(b[k][c], b[k - 1][c]);
            k = k > 1 ? k - 1 : 1;
        }
    }
    bool found = false;
    int64_t best = 0;
    for (int c0 = -1; c0 <= 1; ++c0) {
        for (int c1 = -1; c1 <= 1; ++c1) {
            for (int c2 = 0; c2 <= 1; ++c2) {
                if (c2 == 0 && (c1 < 0 || (c1 == 0 && c0 <= 0))) continue;  // one of each pair +-
                int64_t w[3];
                int64_t size = 0;
                for (int i = 0; i < 3; ++i) {
                    w[i] = c0 * b[0][i] + c1 * b[1][i] + c2 * b[2][i];
                    const int64_t m = w[i] < 0 ? -w[i] : w[i];
                    if (m > size) size = m;
                }
                if (!found || size < best) {
                    found = true;
                    best = size;
                    for (int i = 0; i < 3; ++i) v[i] = w[i];
                }
            }
        }
    }
    return found;
}

// floor(c) for c = <n, corner at j> = (2 L n0 j + n1 (2 A j + off_p) + n2
// (2 B j + off_q)) / 2L, as qa j + qb + floor((ra j + rb) / 2L); each
// product below 2^63 for |n| < 2^32.
struct Slope {
    int64_t qa, qb, ra, rb;
};

bool floor_of(const int64_t n[3], const int64_t w[3], int64_t off_p, int64_t off_q,
              const Divider& by_l, const Divider& by_d, Slope& f) {
    for (int i = 0; i < 3; ++i) {
        if (!(n[i] > -ENTRY_NORMAL && n[i] < ENTRY_NORMAL)) return false;
    }
    const int64_t l = w[0], d = 2 * w[0];
    int64_t ra = 0, rb = 0, rp = 0, rq = 0;
    const int64_t ka = by_l.floor(n[1] * w[1], ra), kb = by_l.floor(n[2] * w[2], rb);
    int64_t rest = ra + rb;
    f.qa = n[0] + ka + kb + (rest >= l ? 1 : 0);
    rest -= rest >= l ? l : 0;
    const int64_t kp = by_d.floor(n[1] * off_p, rp), kq = by_d.floor(n[2] * off_q, rq);
    f.rb = rp + rq;
    f.qb = kp + kq + (f.rb >= d ? 1 : 0);
    f.rb -= f.rb >= d ? d : 0;
    f.ra = 2 * rest;
    return f.qa > -QA_MAX && f.qa < QA_MAX && f.qb > -QB_MAX && f.qb < QB_MAX;
}

}  // namespace

// Split the four corner cones with lambda; 0 done, 1 lambda meets a
// generator at 0, 2 the split does not fit.
// The corner cone `corner_at_`, on the stack to be split. The corner at the
// top of the slab has its cone run down the slab (-e_p), the one at its
// bottom up (+e_p); the same for q.
void ConeCount::begin_corner() {
    const auto l = static_cast<int64_t>(l_), a = static_cast<int64_t>(a_),
               b = static_cast<int64_t>(b_);
    const int64_t sp = (corner_at_ & 1) != 0 ? -1 : 1, sq = (corner_at_ & 2) != 0 ? -1 : 1;
    Corner& cn = corner_[corner_at_];
    cn.first_floor = floors_;
    cn.first_piece = pieces_;
    for (uint16_t& x : slot_) x = 0;
    top_ = 0;
    stack_[top_++] = Node{{{-l, -a, -b}, {0, sp, 0}, {0, 0, sq}}, -l * sp * sq, 1};
}

// One cone off the stack: a piece when its determinant is +-1, split
// otherwise. 0 to go on, 1 when the direction meets a generator at 0, 2
// when the numbers outgrow the arithmetic or the room.
int ConeCount::split_one() {
    const auto l = static_cast<int64_t>(l_), a = static_cast<int64_t>(a_),
               b = static_cast<int64_t>(b_);
    const int64_t w[3] = {l, a, b};
    const Divider by_l(l), by_d(2 * l);
    const int64_t sp = (corner_at_ & 1) != 0 ? -1 : 1, sq = (corner_at_ & 2) != 0 ? -1 : 1;
    const int64_t off_p = l + (sp < 0 ? 0 : 1 - 2 * a), off_q = l + (sq < 0 ? 0 : 1 - 2 * b);
    const Corner& cn = corner_[corner_at_];
    const Node node = stack_[--top_];
    if (node.det == 1 || node.det == -1) {
        if (pieces_ == PIECES_MAX) return 2;
        i128 r[3][3];  // det(G) G^-1 for G of columns g: column k is g[k+1] x g[k+2]
        adjugate3(node.g, r);
        Piece& piece = piece_[pieces_];
        uint64_t am[3];
        uint64_t open_sum = 0;
        for (int k = 0; k < 3; ++k) {
            int64_t n[3];  // the normal of the face without g[k], n . g[k] = 1
            for (int i = 0; i < 3; ++i) {
                const i128 e = node.det == 1 ? r[i][k] : -r[i][k];
                if (!fits(e, ENTRY_NORMAL)) return 2;
                n[i] = static_cast<int64_t>(e);
            }
            // The face is closed when a point inside the corner cone
            // just off its edge, -w + eps sp e_p + eps^2 sq e_q, lies
            // on the piece's side of it.
            const i128 t0 = -(static_cast<i128>(n[0]) * l + static_cast<i128>(n[1]) * a +
                              static_cast<i128>(n[2]) * b);
            const int64_t t1 = sp * n[1], t2 = sq * n[2];
            const bool closed = t0 != 0 ? t0 > 0 : t1 != 0 ? t1 > 0 : t2 > 0;
            const int64_t ak =
                lambda_[0] * node.g[k][0] + lambda_[1] * node.g[k][1] + lambda_[2] * node.g[k][2];
            am[k] = static_cast<uint64_t>(path_math::floor_mod(ak, static_cast<int64_t>(PRIME)));
            if (ak == 0 || am[k] == 0) return 1;
            // The normal or its opposite, whichever has its first
            // nonzero entry positive: the first point's coordinate is
            // ceil(c) closed, floor(c) + 1 open; with the opposite
            // c = -c', -floor(c') closed, 1 - ceil(c') open.
            const bool flip = n[0] != 0 ? n[0] < 0 : n[1] != 0 ? n[1] < 0 : n[2] < 0;
            if (flip) {
                for (int64_t& x : n) x = -x;
            }
            Slope slope{};
            if (!floor_of(n, w, off_p, off_q, by_l, by_d, slope)) return 2;
            Floor f{};
            f.qa = static_cast<int32_t>(slope.qa);
            f.qb = slope.qb;
            f.ra = static_cast<uint32_t>(slope.ra);
            f.rb = static_cast<uint32_t>(slope.rb);
            uint32_t h = static_cast<uint32_t>(f.qa) * 0x9e3779b1u ^
                         static_cast<uint32_t>(static_cast<uint64_t>(f.qb)) * 0x85ebca77u ^
                         f.ra * 0xc2b2ae3du ^ f.rb * 0x27d4eb2fu;
            h ^= h >> 15;
            int at = -1;
            for (uint32_t i = h & (HASH_SIZE - 1);; i = (i + 1) & (HASH_SIZE - 1)) {
                if (slot_[i] == 0) {
                    if (floors_ - cn.first_floor == CORNER_FLOORS_MAX || floors_ == FLOORS_MAX) {
                        return 2;
                    }
                    floor_[floors_] = f;
                    at = floors_ - cn.first_floor;
                    slot_[i] = static_cast<uint16_t>(at + 1);
                    ++floors_;
                    break;
                }
                const Floor& o = floor_[cn.first_floor + slot_[i] - 1];
                if (o.qa == f.qa && o.qb == f.qb && o.ra == f.ra && o.rb == f.rb) {
                    at = slot_[i] - 1;
                    break;
                }
            }
            const bool use_ceil = flip ? !closed : closed;
            piece.at[k] = static_cast<uint16_t>(2 * at + (use_ceil ? 1 : 0));
            piece.a[k] = static_cast<uint32_t>(flip ? PRIME - am[k] : am[k]);
            if (!closed) open_sum += am[k];
        }
        piece.open = static_cast<uint32_t>(reduce(open_sum));
        // prod_k (a_k t) / (e^(a_k t) - 1) to t^3: each factor
        // 1 - a t / 2 + a^2 t^2 / 12.
        uint64_t ser[4] = {1, 0, 0, 0};
        for (const uint64_t m : am) {
            const uint64_t f1 = PRIME - mul_mod(m, inv2_), f2 = mul_mod(mul_mod(m, m), inv12_);
            ser[3] = reduce(ser[3] + mul_mod(ser[2], f1) + mul_mod(ser[1], f2));
            ser[2] = reduce(ser[2] + mul_mod(ser[1], f1) + f2);
            ser[1] = reduce(ser[1] + f1);
        }
        piece.c[0] = static_cast<uint32_t>(ser[3]);
        piece.c[1] = static_cast<uint32_t>(ser[2]);
        piece.c[2] = static_cast<uint32_t>(ser[1]);
        scale_[pieces_] = static_cast<uint32_t>(
            mul_mod(node.sign > 0 ? PRIME - 1 : 1, mul_mod(mul_mod(am[0], am[1]), am[2])));
        ++pieces_;
        return 0;
    }
    // Barvinok's step: a short v = det(G) G^-1 z gives z's
    // coordinates v / det in the generators; replacing each g[i] by
    // z gives a cone of determinant v[i] and the sign of v[i] / det,
    // together the cone up to cones of lower dimension. With z
    // inside the opposite cone (no coordinate of the right sign)
    // -z is taken, which lies inside this one.
    int64_t h[3][3];
    echelon(node.g, node.det > 0 ? node.det : -node.det, h);
    int64_t found[3] = {};
    if (!short_vector(h, found)) return 2;
    i128 v[3] = {found[0], found[1], found[2]};
    bool any = false;
    for (const i128& x : v) any = any || (node.det > 0 ? x > 0 : x < 0);
    if (!any) {
        for (i128& x : v) x = -x;
    }
    int64_t z[3];
    for (int c = 0; c < 3; ++c) {
        const i128 sum = v[0] * node.g[0][c] + v[1] * node.g[1][c] + v[2] * node.g[2][c];
        // The quotient is exact: rounded from floating point, checked.
        const double guess = static_cast<double>(sum) / static_cast<double>(node.det);
        i128 zc = std::fabs(guess) < 4.0e18 ? static_cast<i128>(std::llround(guess)) : 0;
        if (zc * node.det != sum) zc = sum / node.det;
        if (zc * node.det != sum || !fits(zc, ENTRY_MAX)) return 2;
        z[c] = static_cast<int64_t>(zc);
    }
    for (int i = 0; i < 3; ++i) {
        if (v[i] == 0) continue;
        if (!(wide_abs(v[i]) < wide_abs(static_cast<i128>(node.det)))) return 2;
        if (top_ == STACK_MAX) return 2;
        Node& child = stack_[top_++];
        child = node;
        for (int c = 0; c < 3; ++c) child.g[i][c] = z[c];
        child.det = static_cast<int64_t>(v[i]);
        child.sign = (v[i] > 0) == (node.det > 0) ? node.sign : -node.sign;
    }
    return 0;
}

// The direction tried next, and the split begun again along it.
void ConeCount::next_direction() {
    if (++attempt_ == DIRECTIONS) {
        phase_ = Phase::failed;
        return;
    }
    for (int64_t& x : lambda_) {
        seed_ = seed_ * 6364136223846793005u + 1442695040888963407u;
        x = static_cast<int64_t>(seed_ >> 44) - (int64_t{1} << 19);
    }
    pieces_ = 0;
    floors_ = 0;
    corner_at_ = -1;
    top_ = 0;
    phase_ = Phase::split;
}

void ConeCount::start(uint64_t steps, uint64_t a, uint64_t b) {
    pieces_ = 0;
    phase_ = Phase::failed;
    if (steps > (uint64_t{1} << 31) || a == 0 || b == 0 || a >= steps || b >= steps || a == b) {
        return;
    }
    l_ = steps;
    a_ = a;
    b_ = b;
    two_l_ = 2 * steps;
    recip_ = ~uint64_t{0} / two_l_;
    inv2_ = inverse_mod(2);
    inv6_ = inverse_mod(6);
    inv12_ = inverse_mod(12);
    seed_ = 2615;
    attempt_ = -1;
    next_direction();
}

int ConeCount::build(int work) {
    for (; work > 0; --work) {
        switch (phase_) {
        case Phase::split: {
            if (top_ == 0) {
                if (corner_at_ >= 0) {
                    Corner& cn = corner_[corner_at_];
                    cn.floors = floors_ - cn.first_floor;
                    cn.pieces = pieces_ - cn.first_piece;
                }
                if (++corner_at_ == 4) {
                    phase_ = Phase::prefix;
                    done_ = 0;
                    run_ = 1;
                    break;
                }
                begin_corner();
            }
            const int r = split_one();
            if (r == 1) next_direction();
            if (r == 2) phase_ = Phase::failed;
            break;
        }
        case Phase::prefix:
            // The pieces' scales inverted with one inversion: prefix
            // products, the inverse of the last, then back down.
            for (int n = 0; n < FINISH_PIECES && done_ < pieces_; ++n, ++done_) {
                prefix_[done_] = static_cast<uint32_t>(run_);
                run_ = mul_mod(run_, scale_[done_]);
            }
            if (done_ == pieces_) {
                run_ = inverse_mod(run_);
                phase_ = Phase::back;
            }
            break;
        case Phase::back:
            for (int n = 0; n < FINISH_PIECES && done_ > 0; ++n) {
                const int i = --done_;
                const uint64_t si = mul_mod(run_, prefix_[i]);  // 1 / scale[i]
                run_ = mul_mod(run_, scale_[i]);
                Piece& piece = piece_[i];
                const uint64_t ser3 = piece.c[0], ser2 = piece.c[1], ser1 = piece.c[2];
                // The constant term of sign e^(s t) / prod(1 - e^(a_k t)) =
                // -sign / (a_0 a_1 a_2 t^3) sum_m s^m t^m / m! ser[3 - m].
                piece.c[0] = static_cast<uint32_t>(mul_mod(si, ser3));
                piece.c[1] = static_cast<uint32_t>(mul_mod(si, ser2));
                piece.c[2] = static_cast<uint32_t>(mul_mod(mul_mod(si, ser1), inv2_));
                piece.c[3] = static_cast<uint32_t>(mul_mod(si, inv6_));
            }
            if (done_ == 0) phase_ = Phase::origin;
            break;
        case Phase::origin:
            at0_ = sum_at(0);
            phase_ = Phase::ready;
            break;
        case Phase::ready:
        case Phase::failed:
            work = 0;
            break;
        }
        if (phase_ == Phase::ready || phase_ == Phase::failed) break;
    }
    return phase_ == Phase::ready ? 1 : phase_ == Phase::failed ? -1 : 0;
}

bool ConeCount::init(uint64_t steps, uint64_t a, uint64_t b) {
    start(steps, a, b);
    int done = 0;
    while (done == 0) done = build(1 << 20);
    return done > 0;
}

uint64_t ConeCount::sum_at(uint64_t j) const {
    uint64_t total = 0;
    const auto sj = static_cast<int64_t>(j);
    uint32_t at[2 * CORNER_FLOORS_MAX];  // per floor: floor(c), ceil(c) modulo the prime
    for (const Corner& cn : corner_) {
        for (int i = 0; i < cn.floors; ++i) {
            const Floor& f = floor_[cn.first_floor + i];
            const uint64_t x = f.ra * j + f.rb;
            uint64_t q = mul_high(x, recip_);
            uint64_t rest = x - q * two_l_;
            if (rest >= two_l_) {
                ++q;
                rest -= two_l_;
            }
            const int64_t n = f.qa * sj + f.qb + static_cast<int64_t>(q);
            const uint64_t fm = fold(static_cast<uint64_t>(n + static_cast<int64_t>(OFFSET)));
            at[2 * static_cast<size_t>(i)] = static_cast<uint32_t>(fm);
            at[2 * static_cast<size_t>(i) + 1] = static_cast<uint32_t>(fm + (rest != 0 ? 1 : 0));
        }
        const Piece* p = piece_ + cn.first_piece;
        for (int i = 0; i < cn.pieces; ++i, ++p) {
            const uint64_t s =
                fold(uint64_t{at[p->at[0]]} * p->a[0] + uint64_t{at[p->at[1]]} * p->a[1] +
                     uint64_t{at[p->at[2]]} * p->a[2] + p->open);
            uint64_t v = fold(p->c[3] * s + p->c[2]);
            v = fold(v * s + p->c[1]);
            total += fold(v * s + p->c[0]);
        }
    }
    return reduce(total);
}

uint64_t ConeCount::count(uint64_t j) const {
    if (phase_ != Phase::ready) return 0;
    return reduce(sum_at(j) + PRIME - at0_);
}

}  // namespace kmc::sim
