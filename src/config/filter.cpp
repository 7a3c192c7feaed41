// The input noise filters of one axis, kept in the low word of its extended
// configuration register beside the mode settings' bits. The group and the
// time are checked with card_lock held; a refused call writes nothing.
#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

// Enable bit of input groups 1-4: group 4 skips bit 11.
constexpr uint16_t FILTER_GROUP_BITS[] = {EXT_LO_FILTER_GROUP1, EXT_LO_FILTER_GROUP2,
                                          EXT_LO_FILTER_GROUP3, EXT_LO_FILTER_GROUP4};
constexpr int32_t FILTER_TIMES = KMC_FILTER_TIME_32MS;  // time 1..8 is code 0..7

void send_ext(const LockedCard& c, Axis a) {
    const AxisShadow& s = c.axis_shadow(a);
    c.io.write_ext_config(a, s.ext_lo, s.ext_hi);
}

}  // namespace
}  // namespace kmc

using namespace kmc;

extern "C" int32_t KMC_API set_input_filter(int32_t card, int32_t axis, int32_t group,
                                            int32_t enable) {
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        if (group < 1 || group > 4) return RESULT_INVALID;
        const uint16_t bit = FILTER_GROUP_BITS[group - 1];
        uint16_t& lo = c.axis_shadow(a).ext_lo;
        lo = static_cast<uint16_t>(enable != 0 ? (lo | bit) : (lo & ~bit));
        send_ext(c, a);
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API set_filter_time(int32_t card, int32_t axis, int32_t time) {
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        if (time < 1 || time > FILTER_TIMES) return RESULT_INVALID;
        const auto code = static_cast<uint16_t>((time - 1) << EXT_LO_FILTER_TIME_SHIFT);
        uint16_t& lo = c.axis_shadow(a).ext_lo;
        lo = static_cast<uint16_t>((lo & ~EXT_LO_FILTER_TIME_MASK) | code);
        send_ext(c, a);
        return RESULT_OK;
    });
}
