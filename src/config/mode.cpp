// The mode settings of one axis. Each function changes the bits that the
// table gives its arguments in the axis's shadows, then writes every
// register it touched whole from the shadow, so the bits of other settings
// sharing the register keep what those settings last wrote.
#include <utility>

#include "config/mode_fields.h"
#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

// One row of the table, known at compile time, applied to the shadows.
template <ModeField F>
void apply(AxisShadow& s, LimitLogic& logic, const int32_t* values) {
    const int32_t value = values[F.argument];
    uint16_t& reg = shadow_of(s, F.reg);
    reg = apply_field(F, value, reg);
    // The level is stored as 0 or 1 whatever nonzero value came in: a logic of 5 sets both level
    // bits in WR2 and records {1, 1}.
    if constexpr (F.kind == FieldKind::limit_logic) {
        const int32_t level = value != 0 ? 1 : 0;
        logic = LimitLogic{level, level};
    }
}

// Expands to one apply() per row, run left to right in table order. Each row starts from the
// shadow the row before it left, so fields of one register add up.
template <Setting S, std::size_t... I>
void apply_all(AxisShadow& s, LimitLogic& logic, const int32_t* values,
               std::index_sequence<I...> /*rows*/) {
    (apply<FIELDS_OF<S>[I]>(s, logic, values), ...);
}

// Common body of the setting functions. All rows of S go into the shadows before any register is
// written, so a register gets one write however many of its fields change: set_pulse_mode changes
// three fields of WR2 and writes it once.
template <Setting S, class... Args>
int32_t set_mode(int32_t card, int32_t axis, Args... args) {
    // Keeps values[F.argument] in bounds: the count is the highest argument number in the rows of
    // S plus one, so the limit setting, with arguments 0 and 1, takes exactly two.
    static_assert(sizeof...(Args) == argument_count(S));
    const int32_t values[] = {args...};
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        AxisShadow& s = c.axis_shadow(a);
        apply_all<S>(s, c.shadow.limit_logic[a.index()], values,
                     std::make_index_sequence<field_count(S)>{});
        if constexpr (writes_register(S, ModeReg::wr1)) c.io.write_mode(a, WR1, s.wr1);
        if constexpr (writes_register(S, ModeReg::wr2)) c.io.write_mode(a, WR2, s.wr2);
        if constexpr (writes_register(S, ModeReg::wr3)) c.io.write_mode(a, WR3, s.wr3);
        // The extended configuration goes out as two words, so the high word, which no row
        // changes, is sent again from its shadow.
        if constexpr (writes_register(S, ModeReg::ext)) {
            c.io.write_ext_config(a, s.ext_lo, s.ext_hi);
        }
        return RESULT_OK;
    });
}

}  // namespace
}  // namespace kmc

using kmc::set_mode;
using kmc::Setting;

// setting1 drives the enable bit and setting2 the level bit. The table lists them the other way
// round, but rows find their value by argument number, not by position.
extern "C" int32_t KMC_API set_stop0_mode(int32_t card, int32_t axis, int32_t setting1,
                                          int32_t setting2) {
    return set_mode<Setting::stop0>(card, axis, setting1, setting2);
}

extern "C" int32_t KMC_API set_stop1_mode(int32_t card, int32_t axis, int32_t setting1,
                                          int32_t setting2) {
    return set_mode<Setting::stop1>(card, axis, setting1, setting2);
}

extern "C" int32_t KMC_API set_stop2_mode(int32_t card, int32_t axis, int32_t setting1,
                                          int32_t setting2) {
    return set_mode<Setting::stop2>(card, axis, setting1, setting2);
}

extern "C" int32_t KMC_API set_pulse_mode(int32_t card, int32_t axis, int32_t setting1,
                                          int32_t setting2, int32_t setting3) {
    return set_mode<Setting::pulse>(card, axis, setting1, setting2, setting3);
}

extern "C" int32_t KMC_API set_limit_mode(int32_t card, int32_t axis, int32_t setting1,
                                          int32_t logic) {
    return set_mode<Setting::limit>(card, axis, setting1, logic);
}

extern "C" int32_t KMC_API set_softlimit_mode1(int32_t card, int32_t axis, int32_t mode) {
    return set_mode<Setting::softlimit1>(card, axis, mode);
}

extern "C" int32_t KMC_API set_softlimit_mode2(int32_t card, int32_t axis, int32_t mode) {
    return set_mode<Setting::softlimit2>(card, axis, mode);
}

extern "C" int32_t KMC_API set_softlimit_mode3(int32_t card, int32_t axis, int32_t mode) {
    return set_mode<Setting::softlimit3>(card, axis, mode);
}

extern "C" int32_t KMC_API set_inpos_mode(int32_t card, int32_t axis, int32_t setting1,
                                          int32_t setting2) {
    return set_mode<Setting::inpos>(card, axis, setting1, setting2);
}

extern "C" int32_t KMC_API set_alarm_mode(int32_t card, int32_t axis, int32_t setting1,
                                          int32_t setting2) {
    return set_mode<Setting::alarm>(card, axis, setting1, setting2);
}

// setting3 chooses between two bits: 0 clears both, 1 sets the lower, 2 the higher, and any other
// value, such as 3, leaves them as they are while setting1 and setting2 still apply. setting2
// lives in the extended low word, so the call writes WR2 and then the extended configuration.
extern "C" int32_t KMC_API set_actualcount_mode(int32_t card, int32_t axis, int32_t setting1,
                                                int32_t setting2, int32_t setting3) {
    return set_mode<Setting::actualcount>(card, axis, setting1, setting2, setting3);
}

extern "C" int32_t KMC_API set_ad_mode(int32_t card, int32_t axis, int32_t mode) {
    return set_mode<Setting::ad>(card, axis, mode);
}

extern "C" int32_t KMC_API set_dec1_mode(int32_t card, int32_t axis, int32_t mode) {
    return set_mode<Setting::dec1>(card, axis, mode);
}

extern "C" int32_t KMC_API set_dec2_mode(int32_t card, int32_t axis, int32_t mode) {
    return set_mode<Setting::dec2>(card, axis, mode);
}

// Shares its register word with setting2 of set_actualcount_mode and with the input filters, whose
// bits the shadow preserves.
extern "C" int32_t KMC_API set_circle_mode(int32_t card, int32_t axis, int32_t mode) {
    return set_mode<Setting::circle>(card, axis, mode);
}
