// The steps of a line on which two of its axes both move, counted without
// visiting the steps.
//
// On a line of L steps an axis of magnitude m (0 < m < L) moves on step j
// when (2 m j + L) mod 2L < 2m. For two such axes A and B, step j is the
// point p(j) = (L, L) + j (2A, 2B) of the torus (Z / 2L)^2, and it moves
// both when p(j) lies in the rectangle [0, 2A) x [0, 2B). The points p(j)
// form a plane lattice, repeating every P steps, so the steps that move
// both are the lattice points in a rectangle, each with its step number
// modulo P a linear function of its lattice coordinates. They are counted
// row by row along the lattice's shortest vector: O(sqrt(n)) rows for n
// points in the rectangle, each row's steps below a bound by two floor
// sums. Of the four rectangles (each axis moving or not) the smallest is
// counted, the others follow from the axes' own move counts. A rectangle
// much narrower than it is long has more rows than its narrow side has
// steps (moves, or steps without a move, of that axis): those steps are
// visited instead, each a few divisions. A whole period's points are
// counted in closed form, column by column of the lattice's Hermite basis.
//
// The count below a step is the number of points of a three-dimensional
// lattice (step number and the two axes' phases) in a box. Summed row by
// row it costs O(sqrt(n)) rows; across the planes of the lattice that meet
// the box least often (LatticeBox) it costs about n^(1/3) planes of a few
// floor sums each, which a line whose rows are many goes through instead.
#pragma once

#include <cstdint>

#include "cone_pool.h"
#include "lattice_box.h"

namespace kmc::sim {

class PairSteps {
public:
    // No pair: nothing counted.
    PairSteps() = default;
    // Axes of magnitudes a and b, 0 < a, b < steps. With a pool, a line
    // whose count would go through many rows or planes takes a slot of it
    // for its corner cones (ConeCount) and builds them there a little at a
    // time, at each count and each prepare(), so that no single call waits
    // for all of it; until then it counts by rows or planes. Once they are
    // built it counts with them while it holds the slot.
    PairSteps(uint64_t steps, uint64_t a, uint64_t b, ConePool* pool = nullptr);

    // Steps among 1..j (j <= steps) that move both axes.
    uint64_t count(uint64_t j) const;
    // The same without the corner cones: a reference for tests.
    uint64_t count_without_cones(uint64_t j) const;
    // A little more of the corner cones, if they are being built.
    void prepare() const { build_cones(BUILD_WORK); }
    // The same counted row by row whatever the shape: a reference for tests.
    uint64_t count_by_rows(uint64_t j) const;
    // Whether step j (1 <= j <= steps) moves both.
    bool both(uint64_t j) const;
    // Moves of an axis of magnitude m among the first j steps.
    uint64_t moves(uint64_t m, uint64_t j) const { return (2 * m * j + l_) / (2 * l_); }
    // The two axes step by step from step j: which of them the next step
    // moves (bit 0 the first, bit 1 the second), and on to it. An axis
    // moves on a step that wraps (2 m j + L) mod 2L.
    class Stepper {
    public:
        Stepper(uint64_t steps, uint64_t a, uint64_t b, uint64_t j)
            : two_l_(2 * steps),
              da_(2 * a),
              db_(2 * b),
              ra_((da_ * j + steps) % two_l_),
              rb_((db_ * j + steps) % two_l_) {}
        int next_moves() const {
            return (ra_ + da_ >= two_l_ ? 1 : 0) | (rb_ + db_ >= two_l_ ? 2 : 0);
        }
        void step() {
            ra_ += da_;
            rb_ += db_;
            if (ra_ >= two_l_) ra_ -= two_l_;
            if (rb_ >= two_l_) rb_ -= two_l_;
        }
        // Which of them the step to here moved, and back before it.
        int last_moves() const { return (ra_ < da_ ? 1 : 0) | (rb_ < db_ ? 2 : 0); }
        void step_back() {
            ra_ = ra_ < da_ ? ra_ + two_l_ - da_ : ra_ - da_;
            rb_ = rb_ < db_ ? rb_ + two_l_ - db_ : rb_ - db_;
        }

    private:
        uint64_t two_l_, da_, db_, ra_, rb_;
    };
    Stepper stepper(uint64_t j) const { return Stepper(l_, a_, b_, j); }

    // The rows a count goes through, or none when the rectangle's narrow
    // side has fewer steps of its own than that: those steps are then
    // visited one by one.
    uint64_t rows() const { return by_steps_ ? 0 : rows_; }
    // About as many steps as a Stepper goes through in the time of a count
    // (a row costs about sixty times a step, a plane about twice a row, a
    // visited step a few).
    uint64_t count_cost() const {
        if (cones()) return CONE_COST * static_cast<uint64_t>(lease_.cones->pieces());
        return without_cones_cost();
    }
    // The pieces of the corner cones a count adds up, 0 when it does not
    // use them (not built, or the slot taken by a later line).
    int cone_pieces() const { return cones() ? lease_.cones->pieces() : 0; }
    // Whether a count goes plane by plane through the three-dimensional
    // lattice of step numbers and phases (LatticeBox), and across how many.
    uint64_t planes() const { return by_box_ ? box_.planes() : 0; }

private:
    // A piece of the corner cones costs about as much as five steps; a
    // count by rows or planes longer than this many steps builds them.
    static constexpr uint64_t CONE_COST = 5;
    static constexpr uint64_t CONES_FROM = 16384;
    // How much of the building a prepare() or a count does: steps of the
    // split, each a fraction of a microsecond.
    static constexpr int BUILD_WORK = 8;
    enum class Cones : uint8_t { none, building, ready, failed };
    bool cones() const { return cones_ == Cones::ready && pool_->holds(lease_); }
    void build_cones(int work) const;
    uint64_t without_cones_cost() const {
        return by_box_ ? 128 * box_.planes() : by_steps_ ? 4 * narrow_ : 64 * rows_;
    }

    // Rows sum floor((s1 x + b) / P) over x in [0, n) for two values of b at
    // a time, both along the remainders of Euclid's algorithm on P and s1
    // (r[0] = P, r[1] = s1, r[i + 1] = r[i - 1] mod r[i]), found once.
    static constexpr int CHAIN_MAX = 64;  // > the remainders of numbers below 2^44
    uint64_t row_sums(uint64_t n, uint64_t b, uint64_t c) const;
    uint64_t rem_[CHAIN_MAX] = {};
    uint64_t quo_[CHAIN_MAX] = {};  // quo_[i] = rem_[i - 1] / rem_[i]

    uint64_t in_rect(uint64_t j) const;              // points with step number in 1..j (j >= 1)
    uint64_t by_steps(uint64_t j) const;             // the same from the narrow side's steps
    uint64_t in_box(uint64_t j) const;               // the same plane by plane
    uint64_t count_with(uint64_t j, int how) const;  // 0 rows, 1 steps, 2 planes

    uint64_t l_ = 0, a_ = 0, b_ = 0;
    bool not_a_ = false, not_b_ = false;             // counting the steps without a move
    int64_t u0_ = 0, u1_ = 0, v0_ = 0, v1_ = 0;      // the rectangle, half-open
    uint64_t period_ = 0;                            // P (0: no pair)
    int64_t e1u_ = 0, e1v_ = 0, e2u_ = 0, e2v_ = 0;  // lattice basis, rows along e1
    uint64_t s1_ = 0, s2_ = 0;                       // their step numbers modulo P
    int64_t y0_ = 0, y1_ = 0;                        // rows that can meet the rectangle
    uint64_t rows_ = 0;
    uint64_t per_period_ = 0;  // points in the rectangle, counted by columns
    bool by_steps_ = false;
    LatticeBox box_;
    bool by_box_ = false;
    uint64_t narrow_ = 0;       // steps of the narrow side's own in the whole line
    ConePool* pool_ = nullptr;  // where to build the corner cones, if at all
    mutable Cones cones_ = Cones::none;
    mutable ConePool::Lease lease_;
};

}  // namespace kmc::sim
