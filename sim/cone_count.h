// The steps of a line on which two of its axes both move, counted from the
// corners of a prism rather than plane by plane.
//
// Step j of a line of L steps moves an axis of magnitude m (0 < m < L) when
// an integer p has 2 L p in [2 m j + L - 2 m + 1, 2 m j + L]. The steps
// 1..J that move both axes A and B are the integer points (j, p, q) of the
// prism 0 < j <= J with p and q in those two slabs: the points of the
// prism below J less those below 0. The points of such a prism, taken as a
// sum of monomials, are the sum over its four corners of the points of the
// corner's cone (the edge back along (L, A, B) and the two slab faces), as
// rational functions. Each corner cone is split once per line into signed
// cones of determinant +-1, each with some faces left open so that the
// pieces add up to the closed cone exactly. A cone of determinant +-1 at a
// rational corner holds the points x0 + n H over n >= 0 from one integer
// point x0, found with three floors; its sum at the point 1 along a
// direction lambda is the constant term of e^(s t) / prod(1 - e^(a_k t)),
// s = <lambda, x0>, a_k = <lambda, h_k>: a cubic in s. The count is below
// 2^31 - 1, so every value is kept modulo that prime.
//
// Per count: a floor per face (the pieces of a corner share most of their
// faces) and a cubic per piece, up to about 1500 pieces on the worst shapes
// of the longest lines. The split takes a few tenths of a millisecond on
// those lines; build() does it in steps. The pieces and the split's state
// are kept in place, about 320 KB: an object to keep with the line, not one
// for the stack.
#pragma once

#include <cstdint>

namespace kmc::sim {

class ConeCount {
public:
    // Room for the pieces of the four corners together: the longest lines
    // need up to about 1500, a corner about 400.
    static constexpr int PIECES_MAX = 4096;

    // A line of `steps` steps (at most 2^31) and two axes of magnitudes
    // 0 < a, b < steps, a != b. False, and nothing to count with, when the
    // pieces would not fit or a number would outgrow the arithmetic.
    bool init(uint64_t steps, uint64_t a, uint64_t b);
    bool ready() const { return phase_ == Phase::ready; }
    // The same a little at a time: start() takes the line, each build()
    // does at most `work` steps of the split (a cone split, or a piece
    // made), or of the finish (a few dozen pieces each); 1 once the count
    // is ready, -1 when it cannot be, 0 while there is more to do.
    void start(uint64_t steps, uint64_t a, uint64_t b);
    int build(int work);
    int pieces() const { return pieces_; }

    // Steps among 1..j (j <= steps) that move both axes.
    uint64_t count(uint64_t j) const;

private:
    // floor((ra j + rb) / 2L) + qa j + qb: the floor of one coordinate of
    // the corner in the basis of some pieces, shared by the pieces of a
    // corner with that face.
    struct Floor {
        int64_t qb;
        int32_t qa;
        uint32_t ra, rb;
    };
    // A piece: s = sum a[k] at[k] + open, at[k] the floor or ceiling of a
    // coordinate (its corner's floor at[k] / 2, the ceiling when odd), a[k]
    // = +-<lambda, h_k> modulo the prime, and its cubic in s, constant
    // first, its sign in it.
    struct Piece {
        uint16_t at[3];
        uint32_t a[3];
        uint32_t open;
        uint32_t c[4];
    };
    struct Corner {
        int first_floor, floors, first_piece, pieces;
    };
    // A cone of the split: its generators g[0..2], their determinant and
    // the sign it is counted with.
    struct Node {
        int64_t g[3][3];
        int64_t det;
        int sign;
    };
    enum class Phase : uint8_t { failed, split, prefix, back, origin, ready };
    static constexpr int FLOORS_MAX = 4096;
    static constexpr int CORNER_FLOORS_MAX = 2048;
    static constexpr int STACK_MAX = 128;        // cones waiting to be split
    static constexpr uint32_t HASH_SIZE = 8192;  // slots for a corner's floors
    static constexpr int DIRECTIONS = 8;         // tried before giving up
    static constexpr int FINISH_PIECES = 32;     // pieces finished in a step
    void next_direction();
    void begin_corner();
    int split_one();
    uint64_t sum_at(uint64_t j) const;

    uint64_t l_ = 0, a_ = 0, b_ = 0;
    // The split under way: the direction lambda, the corner, its cones
    // still to split and its floors by a hash (slot + 1); each piece's
    // scale -sign / (a_0 a_1 a_2), inverted together at the end through
    // the prefix products.
    Phase phase_ = Phase::failed;
    uint64_t seed_ = 0;
    int attempt_ = 0;
    int64_t lambda_[3] = {};
    int corner_at_ = -1;
    int top_ = 0;
    int done_ = 0;
    uint64_t run_ = 0;
    Node stack_[STACK_MAX] = {};
    uint16_t slot_[HASH_SIZE] = {};
    uint32_t scale_[PIECES_MAX] = {};
    uint32_t prefix_[PIECES_MAX] = {};
    uint64_t two_l_ = 0, recip_ = 0;  // 2L, floor((2^64 - 1) / 2L)
    uint64_t at0_ = 0;                // the corners' sum at j = 0
    uint64_t inv2_ = 0, inv6_ = 0, inv12_ = 0;
    int pieces_ = 0, floors_ = 0;
    Corner corner_[4] = {};
    Floor floor_[FLOORS_MAX] = {};
    Piece piece_[PIECES_MAX] = {};
};

}  // namespace kmc::sim
