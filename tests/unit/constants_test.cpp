// The public constants of kmc2615const.h against the library's own tables
// and register bits: an input or output name that points at the wrong row,
// or a mode value that sets the wrong bit, fails here.
#include <iterator>

#include "io/bits.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

// Uses each public input number as an index into INPUT_TABLE and compares the row found there with
// one built separately for the same signal. Reordering the table or renumbering a constant without
// the other fails here.
TEST(Constants, InputNumbersNameTheirRows) {
    struct Row {
        int32_t number;
        io::InputBit expected;
    };
    // The 35 rows are six signals for each of four axes, IN3 and IN6 for each axis, IN4 and IN5
    // for axis 1 alone, and the emergency input. That last row is written out in full: it is read
    // from RR2 under axis 1 and inverted.
    const Row rows[] = {
        {KMC_IN_LMT_PLUS_1, io::limit_plus(1)},
        {KMC_IN_LMT_MINUS_1, io::limit_minus(1)},
        {KMC_IN_STOP0_1, io::axis_input(1, IN_STOP0)},
        {KMC_IN_STOP1_1, io::axis_input(1, IN_STOP1)},
        {KMC_IN_STOP2_1, io::axis_input(1, IN_STOP2)},
        {KMC_IN_TRIG_1, io::axis_input(1, IN_TRIG)},
        {KMC_IN_LMT_PLUS_2, io::limit_plus(2)},
        {KMC_IN_LMT_MINUS_2, io::limit_minus(2)},
        {KMC_IN_STOP0_2, io::axis_input(2, IN_STOP0)},
        {KMC_IN_STOP1_2, io::axis_input(2, IN_STOP1)},
        {KMC_IN_STOP2_2, io::axis_input(2, IN_STOP2)},
        {KMC_IN_TRIG_2, io::axis_input(2, IN_TRIG)},
        {KMC_IN_LMT_PLUS_3, io::limit_plus(3)},
        {KMC_IN_LMT_MINUS_3, io::limit_minus(3)},
        {KMC_IN_STOP0_3, io::axis_input(3, IN_STOP0)},
        {KMC_IN_STOP1_3, io::axis_input(3, IN_STOP1)},
        {KMC_IN_STOP2_3, io::axis_input(3, IN_STOP2)},
        {KMC_IN_TRIG_3, io::axis_input(3, IN_TRIG)},
        {KMC_IN_LMT_PLUS_4, io::limit_plus(4)},
        {KMC_IN_LMT_MINUS_4, io::limit_minus(4)},
        {KMC_IN_STOP0_4, io::axis_input(4, IN_STOP0)},
        {KMC_IN_STOP1_4, io::axis_input(4, IN_STOP1)},
        {KMC_IN_STOP2_4, io::axis_input(4, IN_STOP2)},
        {KMC_IN_TRIG_4, io::axis_input(4, IN_TRIG)},
        {KMC_IN_IN3_1, io::axis_input(1, IN_IN3)},
        {KMC_IN_IN6_1, io::axis_input(1, IN_IN6)},
        {KMC_IN_IN3_2, io::axis_input(2, IN_IN3)},
        {KMC_IN_IN6_2, io::axis_input(2, IN_IN6)},
        {KMC_IN_IN3_3, io::axis_input(3, IN_IN3)},
        {KMC_IN_IN6_3, io::axis_input(3, IN_IN6)},
        {KMC_IN_IN3_4, io::axis_input(4, IN_IN3)},
        {KMC_IN_IN6_4, io::axis_input(4, IN_IN6)},
        {KMC_IN_IN4_1, io::axis_input(1, IN_IN4)},
        {KMC_IN_IN5_1, io::axis_input(1, IN_IN5)},
        {KMC_IN_EMG, io::InputBit{RR2, RR2_EMG, 1, io::Correction::inverted}},
    };
    // The rows are as many as the inputs. Together with the range check and the seen flags this
    // proves that every number from 0 to KMC_INPUT_COUNT - 1 is named exactly once, so a new input
    // without a row here doesn't compile.
    static_assert(std::size(rows) == KMC_INPUT_COUNT);
    bool seen[KMC_INPUT_COUNT] = {};
    for (const Row& r : rows) {
        // This has to be an ASSERT, because the number indexes seen and INPUT_TABLE just below and
        // a bad one must not get that far.
        ASSERT_TRUE(r.number >= 0 && r.number < KMC_INPUT_COUNT) << r.number;
        EXPECT_FALSE(seen[r.number]) << "input " << r.number << " named twice";
        seen[r.number] = true;
        const io::InputBit& t = io::INPUT_TABLE[r.number];
        EXPECT_EQ(t.reg.offset, r.expected.reg.offset) << "input " << r.number;
        EXPECT_EQ(t.mask, r.expected.mask) << "input " << r.number;
        EXPECT_EQ(t.axis, r.expected.axis) << "input " << r.number;
        EXPECT_EQ(t.correction, r.expected.correction) << "input " << r.number;
    }
}

// The same check for the outputs: 16 general outputs of the card followed by four outputs for each
// of four axes, 32 in all. Output rows are compared by register, mask and axis.
TEST(Constants, OutputNumbersNameTheirRows) {
    struct Row {
        int32_t number;
        io::OutputBit expected;
    };
    // The axis constants put the output first and the axis last, while axis_output() takes the
    // axis first: KMC_OUT2_3 is axis_output(3, 2).
    const Row rows[] = {
        {KMC_OUT_GEN0, io::card_output(0)},   {KMC_OUT_GEN1, io::card_output(1)},
        {KMC_OUT_GEN2, io::card_output(2)},   {KMC_OUT_GEN3, io::card_output(3)},
        {KMC_OUT_GEN4, io::card_output(4)},   {KMC_OUT_GEN5, io::card_output(5)},
        {KMC_OUT_GEN6, io::card_output(6)},   {KMC_OUT_GEN7, io::card_output(7)},
        {KMC_OUT_GEN8, io::card_output(8)},   {KMC_OUT_GEN9, io::card_output(9)},
        {KMC_OUT_GEN10, io::card_output(10)}, {KMC_OUT_GEN11, io::card_output(11)},
        {KMC_OUT_GEN12, io::card_output(12)}, {KMC_OUT_GEN13, io::card_output(13)},
        {KMC_OUT_GEN14, io::card_output(14)}, {KMC_OUT_GEN15, io::card_output(15)},
        {KMC_OUT0_1, io::axis_output(1, 0)},  {KMC_OUT1_1, io::axis_output(1, 1)},
        {KMC_OUT2_1, io::axis_output(1, 2)},  {KMC_OUT3_1, io::axis_output(1, 3)},
        {KMC_OUT0_2, io::axis_output(2, 0)},  {KMC_OUT1_2, io::axis_output(2, 1)},
        {KMC_OUT2_2, io::axis_output(2, 2)},  {KMC_OUT3_2, io::axis_output(2, 3)},
        {KMC_OUT0_3, io::axis_output(3, 0)},  {KMC_OUT1_3, io::axis_output(3, 1)},
        {KMC_OUT2_3, io::axis_output(3, 2)},  {KMC_OUT3_3, io::axis_output(3, 3)},
        {KMC_OUT0_4, io::axis_output(4, 0)},  {KMC_OUT1_4, io::axis_output(4, 1)},
        {KMC_OUT2_4, io::axis_output(4, 2)},  {KMC_OUT3_4, io::axis_output(4, 3)},
    };
    static_assert(std::size(rows) == KMC_OUTPUT_COUNT);
    bool seen[KMC_OUTPUT_COUNT] = {};
    for (const Row& r : rows) {
        // Stops the test before a number out of range can index the two arrays below.
        ASSERT_TRUE(r.number >= 0 && r.number < KMC_OUTPUT_COUNT) << r.number;
        EXPECT_FALSE(seen[r.number]) << "output " << r.number << " named twice";
        seen[r.number] = true;
        const io::OutputBit& t = io::OUTPUT_TABLE[r.number];
        EXPECT_EQ(t.reg.offset, r.expected.reg.offset) << "output " << r.number;
        EXPECT_EQ(t.mask, r.expected.mask) << "output " << r.number;
        EXPECT_EQ(t.axis, r.expected.axis) << "output " << r.number;
    }
}

// Each named mode value, given to its function on a freshly initialised
// axis, sets the register bit that the register map names for it.
class ConstantsOnCard : public CardTest {};

// Each case pairs one call with the complete trace it may make, so an extra write fails as surely
// as a wrong bit. Settings in WR1 to WR3 are expected as an axis selection followed by the
// register; those in the extended configuration as two data words and a command naming the axis.
TEST_F(ConstantsOnCard, ModeValuesSetTheNamedBits) {
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        Trace expected;
    };
    // Cases that change one field of WR2 add their bits to this default, which proves that the
    // other bits survive the write. The pulse cases with other than default values spell out the
    // whole register instead, because set_pulse_mode() replaces the bit the default holds.
    const uint16_t wr2 = DEFAULT_WR2;
    // WR1 and WR3 start at zero after initialisation, so their cases expect the named bits alone.
    // set_actualcount_mode() touches two places: WR2 takes the direction and count field, and the
    // extended configuration is sent again, here unchanged because its argument is KMC_OFF.
    const Case cases[] = {
        {"pulse defaults",
         [] {
             return set_pulse_mode(0, 1, KMC_PULSE_MODE_DEFAULT, KMC_PULSE_LOGIC_DEFAULT,
                                   KMC_DIR_LOGIC_DEFAULT);
         },
         {select(1), WR2 << wr2}},
        {"pulse mode bit clear, pulse and direction logic bits set",
         [] { return set_pulse_mode(0, 2, KMC_PULSE_MODE_0, KMC_PULSE_LOGIC_1, KMC_DIR_LOGIC_1); },
         {select(2), WR2 << (WR2_PULSE_LOGIC | WR2_DIR_LOGIC)}},
        {"pulse mode bit set, pulse and direction logic bits clear",
         [] { return set_pulse_mode(0, 3, KMC_PULSE_MODE_1, KMC_PULSE_LOGIC_0, KMC_DIR_LOGIC_0); },
         {select(3), WR2 << WR2_PULSE_MODE}},
        {"stop0 on, active high",
         [] { return set_stop0_mode(0, 1, KMC_ON, KMC_LOGIC_HIGH); },
         {select(1), WR1 << (WR1_STOP0_ENABLE | WR1_STOP0_LEVEL)}},
        {"limits decelerate, active high",
         [] { return set_limit_mode(0, 1, KMC_LIMIT_DECEL, KMC_LOGIC_HIGH); },
         {select(1), WR2 << (wr2 | WR2_LMT_DEC_STOP | WR2_LMT_PLUS_LEVEL | WR2_LMT_MINUS_LEVEL)}},
        {"soft limits compare the actual position",
         [] { return set_softlimit_mode3(0, 1, KMC_COMPARE_ACTUAL); },
         {select(1), WR2 << (wr2 | WR2_COMP_ACTUAL)}},
        {"count reversed, count-input field 2",
         [] { return set_actualcount_mode(0, 1, KMC_COUNT_REVERSE, KMC_OFF, KMC_COUNT_MODE_2); },
         Trace{select(1), WR2 << (wr2 | WR2_COUNT_REVERSE | WR2_COUNT_MODE_2)} +
             data_command(1, CMD_EXT_CONFIG, DEFAULT_EXT_LO)},
        {"S-curve",
         [] { return set_ad_mode(0, 1, KMC_PROFILE_SCURVE); },
         {select(1), WR3 << WR3_S_CURVE}},
        {"own deceleration",
         [] { return set_dec1_mode(0, 2, KMC_DEC_OWN); },
         {select(2), WR3 << WR3_OWN_DEC}},
        {"manual deceleration point",
         [] { return set_dec2_mode(0, 3, KMC_DEC_MANUAL); },
         {select(3), WR3 << WR3_MANUAL_DEC}},
        {"trigger input filter", [] { return set_input_filter(0, 1, KMC_FILTER_TRIG, KMC_ON); },
         data_command(1, CMD_EXT_CONFIG, DEFAULT_EXT_LO | EXT_LO_FILTER_GROUP4)},
        {"longest filter time", [] { return set_filter_time(0, 4, KMC_FILTER_TIME_32MS); },
         data_command(4, CMD_EXT_CONFIG, DEFAULT_EXT_LO | EXT_LO_FILTER_TIME_MASK)},
    };
    for (const Case& c : cases) {
        // The library keeps a copy of each axis's registers, so the cards are set up anew for
        // every case. Otherwise the limit bits set on axis 1 would still be in WR2 when the soft
        // limit case writes the same axis, and its trace would not match.
        init_cards({0x0000E001});
        // The inner check covers the return code, the outer one the register writes; a call can
        // fail either without the other.
        EXPECT_TRUE(runs(c.expected, [&] { EXPECT_EQ(c.call(), KMC_OK) << c.name; })) << c.name;
    }
}

TEST_F(ConstantsOnCard, VersionIsTheNamedOne) {
    int32_t version = 0;
    ASSERT_EQ(get_lib_vision(&version), KMC_OK);
    EXPECT_EQ(version, KMC_LIB_VERSION);
    // The literal catches a change made to the library and the constant together, which the
    // comparison above would let pass.
    EXPECT_EQ(version, 1010);
}

}  // namespace
}  // namespace kmc::test
