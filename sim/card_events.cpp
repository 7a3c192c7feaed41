// When a card's next event falls: what a host that moves the manual clock
// on needs to step from event to event instead of sampling its way there.
#include <cmath>

#include "sim/card.h"

namespace kmc::sim {

double Card::next_event(Time now) {
    const double t = time_to_seconds(now);
    advance(t);
    now_ = t;
    return std::isfinite(next_t_) ? next_t_ : -1.0;
}

}  // namespace kmc::sim
