/*
 * Hands out the slots in rotation, each stamped with a rising mark, so a lease holds until the
 * fourth later take comes round to its slot.
 */
#include "cone_pool.h"

namespace kmc::sim {

ConePool::Lease ConePool::take() {
    const uint64_t mark = ++taken_;
    const auto i = static_cast<int>(mark % SLOTS);
    mark_[i] = mark;
    return Lease{&slot_[i], mark};
}

bool ConePool::holds(const Lease& lease) const {
    for (int i = 0; i < SLOTS; ++i) {
        if (&slot_[i] == lease.cones) return mark_[i] == lease.mark;
    }
    return false;
}

namespace {
ConePool g_pool;
}  // namespace

ConePool& cone_pool() {
    return g_pool;
}

}  // namespace kmc::sim
