// The simulator interface: argument checks at the C boundary, then the bus.
#include <cmath>

#include "core/card_facts.h"
#include "kmc2615sim.h"
#include "sim/bus.h"

using kmc::sim::bus;
using kmc::sim::Card;
using kmc::sim::Time;

namespace {

constexpr int OK = 0;
// Shares the value -1 with the failure result the header promises, so a callback below can hand it
// back through the bus unchanged.
constexpr int BAD = -1;

bool valid_axis(int axis) {
    return axis >= 1 && axis <= kmc::sim::CARD_AXES;
}
bool valid_input(int input) {
    return input >= KMCSIM_IN_LMT_PLUS && input <= KMCSIM_IN_EMG;
}
// EMG is one input of the card: its axis is not looked at.
bool valid_input_axis(int axis, int input) {
    // The input number is checked first, and EMG then short-circuits the axis test: axis 0 with
    // input 12 passes, while axis 0 with input 7 (TRIG) is refused.
    return valid_input(input) && (input == KMCSIM_IN_EMG || valid_axis(axis));
}

}  // namespace

extern "C" int KMC_API kmcsim_reset(void) {
    return bus().reset();
}

extern "C" int KMC_API kmcsim_add_card(int bus_no, int device, int function, uint32_t bar3) {
    // The range test has to come before the casts to uint8_t below: a bus number of 256 would
    // otherwise wrap to 0 and put the card in a different place.
    if (bus_no < 0 || bus_no > static_cast<int>(kmc::PCI_BUS_MAX) || device < 0 ||
        device > static_cast<int>(kmc::PCI_DEVICE_MAX) || function < 0 ||
        function > static_cast<int>(kmc::PCI_FUNCTION_MAX)) {
        return BAD;
    }
    // On success the result is the new card's number, not a plain 0, so callers must test for a
    // negative value.
    return bus().add_card(static_cast<uint8_t>(bus_no), static_cast<uint8_t>(device),
                          static_cast<uint8_t>(function), bar3);
}

extern "C" int KMC_API kmcsim_use_manual_clock(void) {
    return bus().use_manual_clock();
}

extern "C" int KMC_API kmcsim_use_real_clock(double rate) {
    // The finiteness test is needed beside the comparison, because NaN <= 0.0 is false and a NaN
    // rate would pass on its own.
    if (!std::isfinite(rate) || rate <= 0.0) return BAD;
    return bus().use_real_clock(rate);
}

extern "C" int KMC_API kmcsim_advance(double seconds) {
    Time delta = 0;
    if (!kmc::sim::seconds_to_time(seconds, delta)) return BAD;
    return bus().advance(delta);
}

extern "C" int KMC_API kmcsim_time(double* seconds) {
    if (seconds == nullptr) return BAD;
    *seconds = kmc::sim::time_to_seconds(bus().time());
    return OK;
}

extern "C" int KMC_API kmcsim_next_event(double* seconds) {
    if (seconds == nullptr) return BAD;
    *seconds = bus().next_event();
    return OK;
}

extern "C" int KMC_API kmcsim_set_input(int card, int axis, int input, int level) {
    if (!valid_input_axis(axis, input)) return BAD;
    // The callback's result becomes the function's result. It passes now twice, as the time of the
    // change and as the current time, so the change is due at once; kmcsim_set_input_at() differs
    // only in the first of the two.
    return bus().with_card(card, [&](Card& c, Time now) {
        return c.set_input(axis, input, level != 0, now, now) ? OK : BAD;
    });
}

extern "C" int KMC_API kmcsim_set_input_at(int card, int axis, int input, int level, double at) {
    Time when = 0;
    if (!valid_input_axis(axis, input) || !kmc::sim::seconds_to_time(at, when)) return BAD;
    return bus().with_card(card, [&](Card& c, Time now) {
        // The comparison sits inside the callback so that it uses the same now that set_input()
        // gets; on the real clock a time read earlier could already be out of date. A change due
        // exactly now is accepted.
        if (when < now) return BAD;  // already past
        // BAD also when the card's schedule of changes to come is full.
        return c.set_input(axis, input, level != 0, when, now) ? OK : BAD;
    });
}

extern "C" int KMC_API kmcsim_set_actual_pos(int card, int axis, int32_t value) {
    if (!valid_axis(axis)) return BAD;
    return bus().with_card(card, [&](Card& c, Time now) {
        c.set_actual_pos(axis, value, now);
        return OK;
    });
}

extern "C" int KMC_API kmcsim_handwheel(int card, int axis, int counts) {
    if (!valid_axis(axis)) return BAD;
    return bus().with_card(card, [&](Card& c, Time now) {
        c.handwheel(axis, counts, now);
        return OK;
    });
}

extern "C" int KMC_API kmcsim_step_signal(int card) {
    return bus().with_card(card, [&](Card& c, Time now) {
        c.step_signal(now);
        return OK;
    });
}

extern "C" int KMC_API kmcsim_get_axis(int card, int axis, kmcsim_axis* out) {
    if (!valid_axis(axis) || out == nullptr) return BAD;
    return bus().with_card(card, [&](Card& c, Time now) {
        *out = c.axis_state(axis, now);
        return OK;
    });
}

extern "C" int KMC_API kmcsim_get_outputs(int card, int32_t* wr4, int32_t* axis_bits) {
    if (wr4 == nullptr || axis_bits == nullptr) return BAD;
    // Both words come from one outputs() result, so they describe the same instant.
    return bus().with_card(card, [&](Card& c, Time now) {
        const kmc::sim::Outputs o = c.outputs(now);
        *wr4 = o.wr4;
        *axis_bits = o.axis_bits;
        return OK;
    });
}

extern "C" int KMC_API kmcsim_trace_enable(int on) {
    return bus().set_trace(on != 0);
}

extern "C" int KMC_API kmcsim_trace_read(kmcsim_access* out, int max) {
    // A null pointer is refused even when max is 0.
    if (out == nullptr || max < 0) return BAD;
    return bus().read_trace(out, max);
}

extern "C" int KMC_API kmcsim_trace_dropped(void) {
    return bus().trace_dropped();
}
