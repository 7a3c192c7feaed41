// The mode settings: the table of which argument owns which bits, each row
// driven through its exported function, and the traces of typical calls.
#include <climits>

#include "config/mode_fields.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

// The exported function of each setting, with up to three setting arguments.
int32_t call_setting(Setting s, int32_t card, int32_t axis, const int32_t (&v)[3]) {
    // Forwards v in the order of the exported function's own arguments, so v[n] is the argument a
    // MODE_FIELDS row names by its argument index. Settings with fewer than three arguments ignore
    // the rest of v.
    switch (s) {
    case Setting::stop0:
        return set_stop0_mode(card, axis, v[0], v[1]);
    case Setting::stop1:
        return set_stop1_mode(card, axis, v[0], v[1]);
    case Setting::stop2:
        return set_stop2_mode(card, axis, v[0], v[1]);
    case Setting::pulse:
        return set_pulse_mode(card, axis, v[0], v[1], v[2]);
    case Setting::limit:
        return set_limit_mode(card, axis, v[0], v[1]);
    case Setting::softlimit1:
        return set_softlimit_mode1(card, axis, v[0]);
    case Setting::softlimit2:
        return set_softlimit_mode2(card, axis, v[0]);
    case Setting::softlimit3:
        return set_softlimit_mode3(card, axis, v[0]);
    case Setting::inpos:
        return set_inpos_mode(card, axis, v[0], v[1]);
    case Setting::alarm:
        return set_alarm_mode(card, axis, v[0], v[1]);
    case Setting::actualcount:
        return set_actualcount_mode(card, axis, v[0], v[1], v[2]);
    case Setting::ad:
        return set_ad_mode(card, axis, v[0]);
    case Setting::dec1:
        return set_dec1_mode(card, axis, v[0]);
    case Setting::dec2:
        return set_dec2_mode(card, axis, v[0]);
    case Setting::circle:
        return set_circle_mode(card, axis, v[0]);
    }
    // Reached only for a Setting value without a case. As callers expect 0, a setting that lacks a
    // case fails the test.
    return -1;
}

// The order matters: the expected trace is built by walking this list, so it must match the order
// in which a call writes its registers.
constexpr ModeReg REGS[] = {ModeReg::wr1, ModeReg::wr2, ModeReg::wr3, ModeReg::ext};

// All bits a setting owns in one register.
uint16_t owned(Setting s, ModeReg r) {
    // Stays 0 when the setting has no bits in the register, which the row test uses to leave that
    // register out of the trace.
    uint16_t bits = 0;
    for (const ModeField& f : MODE_FIELDS) {
        if (f.setting == s && f.reg == r) bits |= f.bits;
    }
    return bits;
}

bool same_shadow(const AxisShadow& a, const AxisShadow& b) {
    // Compares the range as well, so a mode call that disturbed it would be noticed.
    return a.range == b.range && a.wr1 == b.wr1 && a.wr2 == b.wr2 && a.wr3 == b.wr3 &&
           a.ext_lo == b.ext_lo && a.ext_hi == b.ext_hi;
}

TEST(ModeFieldsTest, EveryDocumentedBitHasExactlyOneOwner) {
    uint16_t seen[4] = {};
    for (const ModeField& f : MODE_FIELDS) {
        // The enum value serves as index, so wr1, wr2, wr3 and ext must stay numbered 0 to 3 to
        // match the checks below.
        uint16_t& s = seen[static_cast<int>(f.reg)];
        EXPECT_EQ(s & f.bits, 0) << "bits 0x" << std::hex << f.bits << " owned twice";
        s |= f.bits;
    }
    EXPECT_EQ(seen[0], 0x003F);  // WR1: the three stop inputs
    EXPECT_EQ(seen[1], 0xFFFF);  // WR2: every bit
    EXPECT_EQ(seen[2], 0x0007);  // WR3: profile bits only; 8-11 are outputs
    EXPECT_EQ(seen[3], 0x0012);  // ext_lo: count input and circle; bit 0 stays set
}

class ModeTest : public CardTest {
protected:
    // Sets up two cards, so that a call on one can be shown to leave the other alone.
    void SetUp() override { init_cards({0xE001, 0xD001}); }
};

// Each row through its function, on every shadow bit cleared and then on
// every bit set: the call changes exactly its own bits (the row's argument
// set, the other arguments of the call cleared), writes each register it
// owns bits in whole and in register order, and leaves every other axis of
// both cards alone.
TEST_F(ModeTest, EachArgumentChangesExactlyItsBitsOfItsRegister) {
    int index = 0;
    for (const ModeField& field : MODE_FIELDS) {
        for (const uint16_t background : {uint16_t{0x0000}, uint16_t{0xFFFF}}) {
            // The index advances once per background, not once per row. Cleared backgrounds
            // therefore run on card 0 with axis 1 or 3, and set backgrounds on card 1 with axis 2
            // or 4.
            const int32_t card = index % 2;
            const int32_t axis = index % 4 + 1;
            ++index;
            for (CardShadow& c : g_state.cards) {
                for (AxisShadow& s : c.axis) {
                    // ext_hi gets a pattern of its own, because the extended configuration sends
                    // it in WR7 and the call must pass it on unchanged.
                    s = AxisShadow{123456, background, background, background, background, 0xA55A};
                }
                // 7 is neither of the recorded levels 0 and 1, so any entry the call writes
                // becomes visible.
                for (LimitLogic& l : c.limit_logic) l = LimitLogic{7, 7};
            }
            // Copies, not references: they must keep the state from before the call for the
            // comparisons at the end.
            const CardShadow before[2] = {g_state.cards[0], g_state.cards[1]};

            int32_t args[3] = {0, 0, 0};
            // A one_of argument selects among the bits of its field, and 1 selects the lowest. The
            // other kinds are on for any nonzero value, which -7 exercises along the way.
            args[field.argument] = field.kind == FieldKind::one_of ? 1 : -7;
            // Combining a number with its negative keeps only the lowest set bit: 0x0C00 gives
            // 0x0400.
            const auto lowest = static_cast<uint16_t>(field.bits & -field.bits);
            const uint16_t set_bits = field.kind == FieldKind::one_of ? lowest : field.bits;

            AxisShadow expect = before[card].axis[axis - 1];
            Trace trace;
            for (ModeReg r : REGS) {
                const uint16_t mine = owned(field.setting, r);
                if (mine == 0) continue;
                uint16_t& v = shadow_of(expect, r);
                // Clears all bits the setting owns, since the other arguments are 0, then sets
                // those of the tested row. For the count mode on a full background, 0xFFFF loses
                // 0x0E00 and regains 0x0400, giving 0xF5FF. A register that the setting owns but
                // this row does not is still written, with its owned bits cleared.
                v = static_cast<uint16_t>((v & ~mine) | (r == field.reg ? set_bits : 0));
                // The extended configuration needs no axis selection, because its command word
                // names the axis. The mode registers in the other branch must be preceded by one.
                if (r == ModeReg::ext) {
                    trace = trace + Trace{on(card, WR6 << v), on(card, WR7 << 0xA55A),
                                          on(card, WR0 << cmd(axis, CMD_EXT_CONFIG))};
                } else {
                    const WrReg wr = r == ModeReg::wr1 ? WR1 : r == ModeReg::wr2 ? WR2 : WR3;
                    trace = trace + Trace{on(card, select(axis)), on(card, wr << v)};
                }
            }

            SCOPED_TRACE(testing::Message()
                         << "row " << index - 1 << ", background 0x" << std::hex << background);
            int32_t result = -1;
            EXPECT_TRUE(
                runs(trace, [&] { result = call_setting(field.setting, card, axis, args); }));
            EXPECT_EQ(result, 0);
            for (int32_t c = 0; c < 2; ++c) {
                for (int32_t a = 1; a <= 4; ++a) {
                    const AxisShadow& now = g_state.cards[c].axis[a - 1];
                    const bool target = c == card && a == axis;
                    EXPECT_TRUE(same_shadow(now, target ? expect : before[c].axis[a - 1]))
                        << "card " << c << " axis " << a;
                    const LimitLogic& l = g_state.cards[c].limit_logic[a - 1];
                    const int32_t level = field.kind == FieldKind::limit_logic ? 1 : 0;
                    // Only the limit setting writes limit_logic, and it does so on each call. When
                    // the row under test is its other argument, the logic argument is 0 and the
                    // old 7 must become 0.
                    const bool records = target && field.setting == Setting::limit;
                    EXPECT_EQ(l.plus, records ? level : 7);
                    EXPECT_EQ(l.minus, records ? level : 7);
                }
            }
        }
    }
}

// Traces of typical calls, each case from the state right after
// initialisation; a case may take several calls in turn.
TEST_F(ModeTest, TypicalCalls) {
    struct Call {
        std::function<int32_t()> call;
        Trace trace;
    };
    struct Case {
        const char* what;
        std::vector<Call> calls;
    };
    // The expected words include what initialisation leaves behind: 0x0040 in WR2 and 0x0001 in
    // the low extended word. In the WR2 case, 0x01C0 gains 0x2000 from the alarm and 0x0020 from
    // the soft limit, and clearing the pulse bits then leaves 0x2020. In the count case, 7 sends
    // the same words as KMC_COUNT_MODE_2, and -1 the same as KMC_COUNT_MODE_1.
    const Case cases[] = {
        {"stop inputs share WR1",
         {{[] { return set_stop0_mode(0, 1, KMC_ON, KMC_LOGIC_LOW); }, {select(1), WR1 << 0x0002}},
          {[] { return set_stop1_mode(0, 1, KMC_ON, KMC_LOGIC_HIGH); }, {select(1), WR1 << 0x000E}},
          {[] { return set_stop2_mode(0, 1, KMC_OFF, KMC_LOGIC_HIGH); },
           {select(1), WR1 << 0x001E}},
          {[] { return set_stop0_mode(0, 1, KMC_OFF, KMC_LOGIC_LOW); },
           {select(1), WR1 << 0x001C}}}},
        {"pulse mode on axis 2",
         {{[] { return set_pulse_mode(0, 2, 0, 1, 1); }, {select(2), WR2 << 0x0180}}}},
        {"limit mode sets and clears both level bits",
         {{[] { return set_limit_mode(0, 1, KMC_LIMIT_DECEL, KMC_LOGIC_HIGH); },
           {select(1), WR2 << 0x005C}},
          {[] { return set_limit_mode(0, 1, KMC_LIMIT_SUDDEN, KMC_LOGIC_LOW); },
           {select(1), WR2 << 0x0040}}}},
        {"in-position on axis 4",
         {{[] { return set_inpos_mode(0, 4, KMC_ON, KMC_LOGIC_LOW); },
           {select(4), WR2 << 0x8040}}}},
        {"settings of WR2 keep each other's bits",
         {{[] { return set_pulse_mode(0, 3, 1, 1, 1); }, {select(3), WR2 << 0x01C0}},
          {[] { return set_alarm_mode(0, 3, KMC_ON, KMC_LOGIC_LOW); }, {select(3), WR2 << 0x21C0}},
          {[] { return set_softlimit_mode3(0, 3, INT_MIN); }, {select(3), WR2 << 0x21E0}},
          {[] { return set_pulse_mode(0, 3, 0, 0, 0); }, {select(3), WR2 << 0x2020}}}},
        {"count mode: WR2, then the extended configuration",
         {{[] { return set_actualcount_mode(0, 1, KMC_COUNT_REVERSE, KMC_ON, KMC_COUNT_MODE_2); },
           {select(1), WR2 << 0x0A40, WR6 << 0x0003, WR7 << 0x0000, WR0 << 0x0160}},
          {[] { return set_actualcount_mode(0, 1, 1, 1, 7); },
           {select(1), WR2 << 0x0A40, WR6 << 0x0003, WR7 << 0x0000, WR0 << 0x0160}},
          {[] { return set_actualcount_mode(0, 1, KMC_COUNT_NORMAL, KMC_OFF, KMC_COUNT_MODE_1); },
           {select(1), WR2 << 0x0440, WR6 << 0x0001, WR7 << 0x0000, WR0 << 0x0160}},
          {[] { return set_actualcount_mode(0, 1, 0, 0, -1); },
           {select(1), WR2 << 0x0440, WR6 << 0x0001, WR7 << 0x0000, WR0 << 0x0160}},
          {[] { return set_actualcount_mode(0, 1, KMC_COUNT_NORMAL, KMC_OFF, KMC_COUNT_MODE_0); },
           {select(1), WR2 << 0x0040, WR6 << 0x0001, WR7 << 0x0000, WR0 << 0x0160}}}},
        {"circle mode: no selection, no mode register",
         {{[] { return set_circle_mode(0, 3, KMC_ON); },
           {WR6 << 0x0011, WR7 << 0x0000, WR0 << 0x0460}}}},
        {"profile bits of WR3",
         {{[] { return set_ad_mode(0, 1, 5); }, {select(1), WR3 << 0x0004}},
          {[] { return set_dec1_mode(0, 1, -1); }, {select(1), WR3 << 0x0006}},
          {[] { return set_dec2_mode(0, 1, KMC_DEC_MANUAL); }, {select(1), WR3 << 0x0007}},
          {[] { return set_ad_mode(0, 1, KMC_PROFILE_LINEAR); }, {select(1), WR3 << 0x0003}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case afresh, so bits set by one case do not leak into the words expected by
        // the next. Within a case the calls deliberately build on each other.
        init_cards({0xE001});
        int step = 0;
        for (const Call& call : c.calls) {
            ++step;
            int32_t result = -1;
            EXPECT_TRUE(runs(call.trace, [&] { result = call.call(); })) << "call " << step;
            EXPECT_EQ(result, 0) << "call " << step;
        }
    }
}

TEST_F(ModeTest, LimitModeRecordsTheLogicLevels) {
    // A reference to the live entry of axis 2 on card 1, so the later checks see what the second
    // call stored.
    const LimitLogic& l = g_state.cards[1].limit_logic[1];
    // The logic argument 3 must be recorded as 1, because read_bit's correction depends on the
    // level and not on the raw argument.
    set_limit_mode(1, 2, 0, 3);
    EXPECT_EQ(l.plus, 1);
    EXPECT_EQ(l.minus, 1);
    EXPECT_EQ(g_state.cards[1].limit_logic[0].plus, 0);  // axis 1 untouched
    set_limit_mode(1, 2, 1, 0);
    EXPECT_EQ(l.plus, 0);
    EXPECT_EQ(l.minus, 0);
}

}  // namespace
}  // namespace kmc::test
