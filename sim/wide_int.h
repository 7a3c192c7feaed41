// A signed 128-bit integer for the simulator's exact lattice counts: the
// compiler's own where it has one, else two words of two's complement (32-bit
// targets, or any build with KMC_LATTICE_PORTABLE_WIDE defined).
#pragma once

#include <cstdint>

namespace kmc::sim {

#if defined(__SIZEOF_INT128__) && !defined(KMC_LATTICE_PORTABLE_WIDE)
__extension__ typedef __int128 i128;  // NOLINT(modernize-use-using)
#else
// Where the compiler has no 128-bit integer (32-bit targets): two's
// complement in two words, the few operations the count uses.
class i128 {
public:
    i128() = default;
    i128(int64_t v) : lo_(static_cast<uint64_t>(v)), hi_(v < 0 ? ~uint64_t{0} : 0) {}  // NOLINT
    explicit operator int64_t() const { return static_cast<int64_t>(lo_); }
    explicit operator uint64_t() const { return lo_; }
    explicit operator double() const {
        if (negative()) return -static_cast<double>(-*this);
        return static_cast<double>(hi_) * 18446744073709551616.0 + static_cast<double>(lo_);
    }
    friend i128 operator+(i128 a, i128 b) {
        i128 r;
        r.lo_ = a.lo_ + b.lo_;
        r.hi_ = a.hi_ + b.hi_ + (r.lo_ < a.lo_ ? 1 : 0);
        return r;
    }
    i128 operator-() const {
        i128 r;
        r.lo_ = ~lo_ + 1;
        r.hi_ = ~hi_ + (r.lo_ == 0 ? 1 : 0);
        return r;
    }
    friend i128 operator-(i128 a, i128 b) { return a + -b; }
    friend i128 operator*(i128 a, i128 b) {
        // The low 64 bits of the product of the low words in full, then the
        // cross terms modulo 2^64.
        const uint64_t a0 = a.lo_ & 0xffffffffu, a1 = a.lo_ >> 32;
        const uint64_t b0 = b.lo_ & 0xffffffffu, b1 = b.lo_ >> 32;
        const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        i128 r;
        r.lo_ = (mid << 32) | (p00 & 0xffffffffu);
        r.hi_ = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32) + a.lo_ * b.hi_ + a.hi_ * b.lo_;
        return r;
    }
    // Truncating division and remainder, as the built-in types.
    friend i128 operator/(i128 a, i128 b) {
        i128 q, r;
        divide(a, b, q, r);
        return q;
    }
    friend i128 operator%(i128 a, i128 b) {
        i128 q, r;
        divide(a, b, q, r);
        return r;
    }
    friend i128 operator<<(i128 a, int n) {  // 0 <= n < 128
        i128 r;
        if (n >= 64) {
            r.hi_ = a.lo_ << (n - 64);
        } else if (n > 0) {
            r.hi_ = (a.hi_ << n) | (a.lo_ >> (64 - n));
            r.lo_ = a.lo_ << n;
        } else {
            r = a;
        }
        return r;
    }
    friend bool operator==(i128 a, i128 b) { return a.lo_ == b.lo_ && a.hi_ == b.hi_; }
    friend bool operator!=(i128 a, i128 b) { return !(a == b); }
    friend bool operator<(i128 a, i128 b) {
        const auto ah = static_cast<int64_t>(a.hi_), bh = static_cast<int64_t>(b.hi_);
        return ah != bh ? ah < bh : a.lo_ < b.lo_;
    }
    friend bool operator>(i128 a, i128 b) { return b < a; }
    friend bool operator<=(i128 a, i128 b) { return !(b < a); }
    friend bool operator>=(i128 a, i128 b) { return !(a < b); }
    i128& operator+=(i128 b) { return *this = *this + b; }

private:
    bool negative() const { return static_cast<int64_t>(hi_) < 0; }
    static void divide(i128 a, i128 b, i128& q, i128& r) {  // b != 0
        const bool na = a.negative(), nb = b.negative();
        i128 n = na ? -a : a;
        const i128 d = nb ? -b : b;
        q = 0;
        r = 0;
        for (int bit = 127; bit >= 0; --bit) {
            r = r << 1;
            const uint64_t word = bit >= 64 ? n.hi_ >> (bit - 64) : n.lo_ >> bit;
            r.lo_ |= word & 1;
            if (!(r < d)) {
                r = r - d;
                if (bit >= 64) {
                    q.hi_ |= uint64_t{1} << (bit - 64);
                } else {
                    q.lo_ |= uint64_t{1} << bit;
                }
            }
        }
        if (na != nb) q = -q;
        if (na) r = -r;
    }
    uint64_t lo_ = 0, hi_ = 0;
};
#endif

// The adjugate of the 3 x 3 matrix of rows m[0..2], det(m) m^-1, exact.
inline void adjugate3(const int64_t m[3][3], i128 adj[3][3]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            adj[r][c] =
                static_cast<i128>(m[r1][c1]) * m[r2][c2] - static_cast<i128>(m[r1][c2]) * m[r2][c1];
        }
    }
}

inline i128 floor_div(i128 a, i128 b) {  // b != 0
    if (a >= INT64_MIN && a <= INT64_MAX && b >= INT64_MIN && b <= INT64_MAX) {
        const auto x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
        const int64_t q = x / y;
        return (x % y != 0 && (x < 0) != (y < 0)) ? q - 1 : q;
    }
    const i128 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

inline i128 ceil_div(i128 a, i128 b) {
    return -floor_div(-a, b);
}

}  // namespace kmc::sim
