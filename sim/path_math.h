// Integer helpers shared by the parts of Path and the step counts of lines: floor division
// and remainder for a positive divisor, an exact integer square root, and
// the search for the first step at which a monotone predicate holds.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

namespace kmc::sim::path_math {

inline uint64_t magnitude(int64_t v) {
    return v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
}

inline int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

inline int64_t floor_mod(int64_t a, int64_t b) {  // b > 0, result in [0, b)
    return a - floor_div(a, b) * b;
}

inline uint64_t isqrt(uint64_t d) {  // d <= 2^63
    uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<double>(d)));
    while (s > 0 && s * s > d) --s;
    while ((s + 1) * (s + 1) <= d) ++s;
    return s;
}

// The first j in (lo, hi] with pred(j), for a predicate false up to some
// step and true from it on; hi + 1 when pred(hi) is false.
template <typename Pred>
inline uint64_t first_true(uint64_t lo, uint64_t hi, Pred pred) {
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

// n (n - 1) / 2 modulo 2^64.
inline uint64_t pairs(uint64_t n) {
    return n % 2 == 0 ? (n / 2) * (n - 1) : n * ((n - 1) / 2);
}

// The sum of floor((a x + b) / m) over x in [0, n), modulo 2^64 (a count
// taken as the difference of two such sums is exact, the wrap cancels); a n +
// b must stay below 2^64. Euclid's reduction: O(log m) rounds.
inline uint64_t floor_sum(uint64_t n, uint64_t m, uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    for (;;) {
        if (a >= m) {
            sum += pairs(n) * (a / m);
            a %= m;
        }
        if (b >= m) {
            sum += n * (b / m);
            b %= m;
        }
        const uint64_t top = a * n + b;
        if (top < m) break;
        n = top / m;
        b = top % m;
        std::swap(m, a);
    }
    return sum;
}

}  // namespace kmc::sim::path_math
