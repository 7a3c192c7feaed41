#include "lattice_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "path_math.h"
#include "wide_int.h"

namespace kmc::sim {
namespace {

using path_math::floor_sum;

i128 abs128(i128 v) {
    return v < 0 ? -v : v;
}

// The sum of floor((a p + b) / m) over p in [s, s + n), m > 0.
i128 floor_sum_signed(int64_t s, int64_t n, int64_t a, i128 b, int64_t m) {
    const i128 b0 = static_cast<i128>(a) * s + b;
    const i128 qa = floor_div(a, m), qb = floor_div(b0, m);
    const auto ra = static_cast<uint64_t>(a - qa * m), rb = static_cast<uint64_t>(b0 - qb * m);
    const auto un = static_cast<uint64_t>(n);
    return qa * (static_cast<i128>(n) * (n - 1) / 2) + qb * n +
           static_cast<i128>(floor_sum(un, static_cast<uint64_t>(m), ra, rb));
}

constexpr int64_t COEF_MAX = int64_t{1} << 40;  // in-plane coefficients
constexpr double EXTENT_MAX = 4194304.0;        // 2^22: planes, and a plane's width

// The sum over p in [plo, phi] of the lowest of the lines floor((b - x p)
// / y) (y > 0, at most three): the lines in order of slope, the steepest
// lowest far left, each lowest from the first integer p at which it meets
// the previous one (the middle of three never is when that p is not before
// the next meeting).
i128 lowest_sum(const i128* b0, const int64_t* x0, const int64_t* y0, int lines, i128 plo,
                i128 phi) {
    int order[3] = {0, 1, 2};
    // Steeper first: x / y ascending; of parallel lines the lower.
    auto steeper = [&](int r, int s) {
        const i128 l = static_cast<i128>(x0[r]) * y0[s], h = static_cast<i128>(x0[s]) * y0[r];
        return l != h ? l < h : b0[r] * y0[s] < b0[s] * y0[r];
    };
    for (int i = 1; i < lines; ++i) {
        for (int k = i; k > 0 && steeper(order[k], order[k - 1]); --k) {
            std::swap(order[k], order[k - 1]);
        }
    }
    int kept[3] = {};
    int n = 0;
    for (int i = 0; i < lines; ++i) {
        const int r = order[i];
        if (n > 0 && static_cast<i128>(x0[kept[n - 1]]) * y0[r] ==
                         static_cast<i128>(x0[r]) * y0[kept[n - 1]]) {
            continue;  // parallel to a lower one
        }
        kept[n++] = r;
    }
    // The first integer p from which line s (less steep) is below line r.
    auto meet = [&](int r, int s) {
        const i128 den = static_cast<i128>(x0[s]) * y0[r] - static_cast<i128>(x0[r]) * y0[s];
        return ceil_div(b0[s] * y0[r] - b0[r] * y0[s], den);
    };
    int piece[3];
    i128 from[4];
    int pieces = 0;
    piece[pieces] = kept[0];
    from[pieces++] = plo;
    if (n == 2) {
        piece[pieces] = kept[1];
        from[pieces++] = meet(kept[0], kept[1]);
    } else if (n == 3) {
        const i128 c12 = meet(kept[0], kept[1]), c23 = meet(kept[1], kept[2]);
        if (c12 < c23) {
            piece[pieces] = kept[1];
            from[pieces++] = c12;
            piece[pieces] = kept[2];
            from[pieces++] = c23;
        } else {
            piece[pieces] = kept[2];
            from[pieces++] = meet(kept[0], kept[2]);
        }
    }
    from[pieces] = phi + 1;
    i128 total = 0;
    for (int i = 0; i < pieces; ++i) {
        const i128 s = std::max(from[i], plo), e = std::min(from[i + 1] - 1, phi);
        if (e < s) continue;
        const int r = piece[i];
        total += floor_sum_signed(static_cast<int64_t>(s), static_cast<int64_t>(e - s + 1), -x0[r],
                                  b0[r], y0[r]);
    }
    return total;
}

// The integer (p, q) with a[r] <= x[r] p + y[r] q <= b[r] for r < 3, a
// bounded polygon: for each p, q runs from the highest of the lower lines
// ceil((a - x p) / y) to the lowest of the upper ones floor((b - x p) / y),
// over the p at which no lower line is above an upper one.
uint64_t polygon(const int64_t* x0, const int64_t* y0, const i128* a0, const i128* b0) {
    int64_t x[3], y[3], nx[3];
    i128 a[3], b[3], na[3];
    int lines = 0;
    i128 plo = -(i128{1} << 100), phi = i128{1} << 100;
    for (int r = 0; r < 3; ++r) {
        int64_t xr = x0[r], yr = y0[r];
        i128 ar = a0[r], br = b0[r];
        if (ar > br) return 0;
        if (yr < 0 || (yr == 0 && xr < 0)) {
            xr = -xr;
            yr = -yr;
            ar = -std::exchange(br, -ar);
        }
        if (yr == 0) {
            if (xr == 0) {
                if (ar > 0 || br < 0) return 0;
                continue;
            }
            plo = std::max(plo, ceil_div(ar, xr));
            phi = std::min(phi, floor_div(br, xr));
            continue;
        }
        x[lines] = xr;
        y[lines] = yr;
        a[lines] = ar;
        b[lines] = br;
        nx[lines] = -xr;
        na[lines] = -ar;
        ++lines;
    }
    // Every lower line below every upper one.
    for (int r = 0; r < lines; ++r) {
        for (int s = 0; s < lines; ++s) {
            if (r == s) continue;
            const i128 k = static_cast<i128>(y[r]) * x[s] - static_cast<i128>(y[s]) * x[r];
            const i128 rhs = y[r] * b[s] - y[s] * a[r];
            if (k > 0) {
                phi = std::min(phi, floor_div(rhs, k));
            } else if (k < 0) {
                plo = std::max(plo, ceil_div(rhs, k));
            } else if (rhs < 0) {
                return 0;
            }
        }
    }
    if (lines == 0 || plo > phi) return 0;
    // -ceil((a - x p) / y) = floor((-a + x p) / y): the highest lower line
    // is the lowest of the lines (-a, -x).
    const i128 total = lowest_sum(b, x, y, lines, plo, phi) +
                       lowest_sum(na, nx, y, lines, plo, phi) + (phi - plo + 1);
    return static_cast<uint64_t>(total);
}

}  // namespace

bool LatticeBox::init(const int64_t w[3][3], const double sides[3]) {
    ready_ = false;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) w_[r][c] = w[r][c];
    }
    // W^-1 = adj / det, the adjugate exact.
    i128 adj[3][3];
    adjugate3(w, adj);
    i128 det = 0;
    for (int c = 0; c < 3; ++c) det += w[0][c] * adj[c][0];
    if (det == 0) return false;
    const auto ddet = static_cast<double>(det);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) winv_[r][c] = static_cast<double>(adj[r][c]) / ddet;
    }
    // A form g z, as a form of t = W z, scaled by the sides: its range over
    // a box of the usual sides is about the sum of the magnitudes.
    auto scaled = [&](const int64_t* g, double* v) {
        for (int c = 0; c < 3; ++c) {
            const i128 num = g[0] * adj[0][c] + g[1] * adj[1][c] + g[2] * adj[2][c];
            v[c] = static_cast<double>(num) / ddet * sides[c];
        }
    };
    int64_t g[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // LLL reduction (delta 3/4), Gram-Schmidt in doubles on the exact forms.
    auto dot = [](const double* u, const double* v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    // The scaled forms follow the basis linearly (their rounding only
    // steers the reduction; the widths below are exact again).
    double v[3][3];
    for (int i = 0; i < 3; ++i) scaled(g[i], v[i]);
    int k = 1;
    for (int iter = 0; iter < 2000 && k < 3; ++iter) {
        double bs[3][3], mu[3][3] = {}, nb[3];
        for (int i = 0; i < 3; ++i) {
            for (int c = 0; c < 3; ++c) bs[i][c] = v[i][c];
            for (int j = 0; j < i; ++j) {
                mu[i][j] = dot(v[i], bs[j]) / nb[j];
                for (int c = 0; c < 3; ++c) bs[i][c] -= mu[i][j] * bs[j][c];
            }
            nb[i] = dot(bs[i], bs[i]);
        }
        bool reduced = false;
        for (int j = k - 1; j >= 0; --j) {
            const double q = std::nearbyint(mu[k][j]);
            if (q == 0) continue;
            if (std::fabs(q) > 1e15) return false;
            const auto qi = static_cast<int64_t>(q);
            for (int c = 0; c < 3; ++c) {
                const i128 e = g[k][c] - static_cast<i128>(qi) * g[j][c];
                if (abs128(e) > (int64_t{1} << 52)) return false;
                g[k][c] = static_cast<int64_t>(e);
                v[k][c] -= q * v[j][c];
            }
            reduced = true;
            break;
        }
        if (reduced) continue;  // Gram-Schmidt again before the next
        if (nb[k] < (0.75 - mu[k][k - 1] * mu[k][k - 1]) * nb[k - 1]) {
            std::swap(g[k], g[k - 1]);
            std::swap(v[k], v[k - 1]);
            k = std::max(k - 1, 1);
        } else {
            ++k;
        }
    }
    // The planes across the form of least range.
    double width[3];
    for (int i = 0; i < 3; ++i) {
        scaled(g[i], v[i]);
        width[i] = std::fabs(v[i][0]) + std::fabs(v[i][1]) + std::fabs(v[i][2]);
    }
    int first = 0;
    for (int i = 1; i < 3; ++i) {
        if (width[i] < width[first]) first = i;
    }
    if (first != 0) {
        std::swap(g[0], g[first]);
        std::swap(width[0], width[first]);
    }
    for (const double wd : width) {
        if (!(2 * wd + 8 < EXTENT_MAX)) return false;
    }
    for (const auto& row : g) {
        for (const int64_t e : row) {
            if (e > (int64_t{1} << 30) || e < -(int64_t{1} << 30)) return false;
        }
    }
    // G^-1 = adj(G) det(G), det(G) = +-1; C = W G^-1.
    i128 gadj[3][3];
    adjugate3(g, gadj);
    i128 gdet = 0;
    for (int c = 0; c < 3; ++c) gdet += g[0][c] * gadj[c][0];
    if (gdet != 1 && gdet != -1) return false;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            i128 e = 0;
            for (int i = 0; i < 3; ++i) e += w[r][i] * gadj[i][c] * gdet;
            if (abs128(e) > COEF_MAX) return false;
            c_[r][c] = static_cast<int64_t>(e);
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) g_[r][c] = g[r][c];
    }
    for (int c = 0; c < 3; ++c) {
        const i128 num = g[0][0] * adj[0][c] + g[0][1] * adj[1][c] + g[0][2] * adj[2][c];
        plane_[c] = static_cast<double>(num) / ddet;
    }
    planes_ = static_cast<uint64_t>(width[0]) + 3;
    ready_ = true;
    return true;
}

uint64_t LatticeBox::count(const int64_t lo[3], const int64_t hi[3]) const {
    for (int r = 0; r < 3; ++r) {
        if (lo[r] >= hi[r]) return 0;
    }
    // An integer point z0 near the box's middle, t0 = W z0, and z = z0 +
    // G^-1 d: d[0] numbers the planes.
    int64_t z0[3];
    for (int r = 0; r < 3; ++r) {
        double v = 0;
        for (int c = 0; c < 3; ++c) {
            v += winv_[r][c] * (static_cast<double>(lo[c]) + static_cast<double>(hi[c])) / 2;
        }
        z0[r] = std::llround(v);
    }
    i128 a0[3], b0[3];
    double dlo = 0, dhi = 0;
    for (int r = 0; r < 3; ++r) {
        i128 t0 = 0;
        for (int c = 0; c < 3; ++c) t0 += static_cast<i128>(w_[r][c]) * z0[c];
        a0[r] = lo[r] - t0;
        b0[r] = hi[r] - 1 - t0;
        const double e1 = plane_[r] * static_cast<double>(a0[r]),
                     e2 = plane_[r] * static_cast<double>(b0[r]);
        dlo += std::min(e1, e2);
        dhi += std::max(e1, e2);
    }
    const auto d_first = static_cast<int64_t>(std::floor(dlo)) - 1,
               d_last = static_cast<int64_t>(std::ceil(dhi)) + 1;
    const int64_t x[3] = {c_[0][1], c_[1][1], c_[2][1]};
    const int64_t y[3] = {c_[0][2], c_[1][2], c_[2][2]};
    uint64_t total = 0;
    for (int64_t d = d_first; d <= d_last; ++d) {
        i128 a[3], b[3];
        for (int r = 0; r < 3; ++r) {
            a[r] = a0[r] - static_cast<i128>(c_[r][0]) * d;
            b[r] = b0[r] - static_cast<i128>(c_[r][0]) * d;
        }
        total += polygon(x, y, a, b);
    }
    return total;
}

}  // namespace kmc::sim
