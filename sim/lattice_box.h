// The integer points z of Z^3 with lo <= W z < hi, for three linear forms
// (the rows of W) each bounded half-open, counted plane by plane.
//
// The planes are the level sets of the integer form g z that varies least
// over the box: g is the shortest vector of a reduced basis of Z^3 in the
// metric the box's sides give the dual lattice, so about (points)^(1/3)
// planes meet a box of the usual sides. In the basis (g, g2, g3) a plane's
// points are the integer (p, q) inside three strips, a polygon of at most
// six sides, counted with a floor sum per side.
#pragma once

#include <cstdint>

namespace kmc::sim {

class LatticeBox {
public:
    LatticeBox() = default;
    // W nonsingular, its entries below 2^36; sides the usual extent of each
    // form over the boxes to count. False (and nothing to count with) when
    // the basis found leaves numbers too large for the count's arithmetic.
    bool init(const int64_t w[3][3], const double sides[3]);
    bool ready() const { return ready_; }
    // About how many planes meet a box of the usual sides.
    uint64_t planes() const { return planes_; }
    // The points with lo[r] <= (W z)[r] < hi[r], each bound below 2^36 in
    // magnitude and each side hi - lo at most twice the usual one.
    uint64_t count(const int64_t lo[3], const int64_t hi[3]) const;

private:
    bool ready_ = false;
    int64_t w_[3][3] = {};
    double winv_[3][3] = {};  // W^-1
    int64_t g_[3][3] = {};    // rows: the plane form, then the two in-plane forms
    int64_t c_[3][3] = {};    // W G^-1: the forms in the plane coordinates
    double plane_[3] = {};    // the plane form g as a form of W z
    uint64_t planes_ = 0;
};

}  // namespace kmc::sim
