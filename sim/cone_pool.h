// The corner-cone counts of the lines running on the bus. A count is built
// when a line starts whose steps moving both shorter axes the planes would
// count slowly, into the slot used longest ago; a line whose slot a later
// line has taken counts by planes again, with the same results. Used under
// the bus lock only.
#pragma once

#include <cstdint>

#include "cone_count.h"

namespace kmc::sim {

class ConePool {
public:
    // A slot and the mark it had when it was taken.
    struct Lease {
        ConeCount* cones = nullptr;
        uint64_t mark = 0;
    };

    // The slot used longest ago, marked anew.
    Lease take();
    // Whether the slot still holds the line that took it.
    bool holds(const Lease& lease) const;

private:
    static constexpr int SLOTS = 4;
    ConeCount slot_[SLOTS];
    uint64_t mark_[SLOTS] = {};
    uint64_t taken_ = 0;
};

// The bus's pool.
ConePool& cone_pool();

}  // namespace kmc::sim
