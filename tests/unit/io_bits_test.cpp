// Digital I/O: input numbers read from RR2/RR4/RR5 with their corrections,
// output numbers written through the WR4 and WR3 images, and the record of
// written values.
#include <climits>

#include "io/bits.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

// Drives write_bit, get_out and read_bit and compares the port accesses they make with an expected
// trace. Outputs are built on images held in the card shadow: out_reg for WR4 and each axis's wr3
// for WR3, so a write depends on what earlier writes left there. Inputs come straight from RR4 or
// RR5, or from RR2 after an axis selection, and limit inputs are then corrected by that axis's
// limit_logic entry. Some tests pin numbers by hand and others walk the shared tables, so a wrong
// table row cannot confirm itself.
class IoBitsTest : public CardTest {
protected:
    // An out-of-range bit: result -1, lock entered and left, no port.
    static void expect_bit_refused_in_lock(const char* name, const std::function<int32_t()>& call) {
        // Drains steps recorded by earlier calls, so that the emptiness check below covers this
        // call alone.
        recording::take();
        const uint64_t entries = recording::lock_entries();
        EXPECT_EQ(call(), -1) << name;
        EXPECT_TRUE(recording::take().empty()) << name << ": port touched";
        // Exactly one entry shows that the number is checked after the lock is taken. The check
        // below it shows that the refusing path also releases the lock.
        EXPECT_EQ(recording::lock_entries(), entries + 1) << name;
        EXPECT_FALSE(recording::lock_held()) << name;
    }
    // Returns a reference to the live shadow, so tests can plant a starting image as well as
    // inspect the result.
    static CardShadow& card0() { return g_state.cards[0]; }
};

// ---- outputs

TEST_F(IoBitsTest, Wr4OutputsChangeOneBitOfTheImage) {
    struct Case {
        int32_t bit, value;
        uint16_t wr4;
    };
    // The rows are cumulative, each starting from the image the previous one left. Output 12 owns
    // bit 3, so 0x0001 becomes 0x0009, and clearing output 0 then leaves 0x0008. Any nonzero value
    // switches an output on: 7, -1 and INT_MIN all set the bit, and writing -1 over 7 sends the
    // same word again.
    const Case sequence[] = {
        {0, 1, 0x0001}, {12, 1, 0x0009}, {0, 0, 0x0008},        {27, 1, 0x8008},
        {5, 7, 0x8048}, {5, -1, 0x8048}, {17, INT_MIN, 0x80C8}, {12, 0, 0x80C0},
    };
    for (const Case& c : sequence) {
        EXPECT_TRUE(runs({WR4 << c.wr4}, [&] { EXPECT_EQ(write_bit(0, c.bit, c.value), 0); }))
            << "bit " << c.bit << " <- " << c.value;
        // The image must match the word sent, because the next write is computed from it.
        EXPECT_EQ(card0().out_reg, c.wr4);
    }
}

TEST_F(IoBitsTest, Wr3OutputsKeepTheModeBitsOfTheImage) {
    // Bit 2 is a mode bit sharing WR3 with the outputs in bits 8 to 11. Switching on the first
    // output must add 0x0100 and carry the 0x0004 along, since the register is written whole.
    card0().axis[0].wr3 = 0x0004;
    EXPECT_TRUE(runs({WR0 << 0x010F, WR3 << 0x0104},
                     [] { EXPECT_EQ(write_bit(0, KMC_OUT0_1, KMC_ON), 0); }));
    EXPECT_EQ(card0().axis[0].wr3, 0x0104);

    // Starts with all three mode bits and two outputs on. Adding 0x0800 gives 0x0B07, and removing
    // 0x0100 then gives 0x0A07, with the low 7 kept both times.
    card0().axis[3].wr3 = 0x0307;
    EXPECT_TRUE(runs({WR0 << 0x080F, WR3 << 0x0B07},
                     [] { EXPECT_EQ(write_bit(0, KMC_OUT3_4, KMC_ON), 0); }));
    EXPECT_TRUE(runs({WR0 << 0x080F, WR3 << 0x0A07},
                     [] { EXPECT_EQ(write_bit(0, KMC_OUT0_4, KMC_OFF), 0); }));
    EXPECT_EQ(card0().axis[3].wr3, 0x0A07);
    EXPECT_EQ(card0().out_reg, 0) << "WR3 outputs leave WR4's image alone";
}

// Which output number drives each register bit, independently of the table.
TEST_F(IoBitsTest, OutputNumbersMapOntoWr4AndTheAxesWr3) {
    // The index is the WR4 bit and the entry is the output number driving it, so wr4_owner[3] = 12
    // expects output 12 to send 0x0008.
    const int32_t wr4_owner[16] = {0, 1, 2, 12, 3, 4, 5, 17, 6, 7, 8, 22, 9, 10, 11, 27};
    for (int32_t k = 0; k < 16; ++k) {
        // The image is emptied for each bit, so that the word sent holds the tested bit alone.
        card0().out_reg = 0;
        EXPECT_TRUE(runs({WR4 << (1u << k)}, [&] { write_bit(0, wr4_owner[k], 1); }))
            << "WR4 bit " << k;
    }
    const int32_t first_wr3[4] = {13, 18, 23, 28};
    for (int32_t axis = 1; axis <= 4; ++axis) {
        for (int32_t line = 0; line < 4; ++line) {
            card0().axis[axis - 1].wr3 = 0;
            EXPECT_TRUE(runs({select(axis), WR3 << (0x0100u << line)},
                             [&] { write_bit(0, first_wr3[axis - 1] + line, 1); }))
                << "axis " << axis << " WR3 bit " << 8 + line;
        }
    }
}

// Every output of the shared table, set and cleared among all others set.
TEST_F(IoBitsTest, EveryOutputClearsOnlyItsOwnBit) {
    for (int32_t bit = 0; bit < io::OUTPUT_COUNT; ++bit) write_bit(0, bit, 1);
    EXPECT_EQ(card0().out_reg, 0xFFFF);
    for (int32_t i = 0; i < AXES; ++i) EXPECT_EQ(card0().axis[i].wr3, 0x0F00);

    for (int32_t bit = 0; bit < io::OUTPUT_COUNT; ++bit) {
        const io::OutputBit& out = io::OUTPUT_TABLE[bit];
        // The full image of the register less this row's bit. A WR3 row with mask 0x0200 expects
        // 0x0D00.
        const uint16_t cleared =
            static_cast<uint16_t>((out.axis == 0 ? 0xFFFF : 0x0F00) & ~out.mask);
        const Trace expected =
            out.axis == 0 ? Trace{WR4 << cleared} : Trace{select(out.axis), WR3 << cleared};
        EXPECT_TRUE(runs(expected, [&] { EXPECT_EQ(write_bit(0, bit, 0), 0); })) << "bit " << bit;
        EXPECT_EQ(get_out(0, bit), 0);
        // Switches the output back on, so the next row again starts with all outputs set.
        write_bit(0, bit, 1);
    }
}

TEST_F(IoBitsTest, GetOutReturnsTheValueWrittenUnchangedWithoutTheCard) {
    // A second card is needed here: with one card, card number 1 would be refused with -1 instead
    // of returning its own record.
    init_cards({0xE001, 0xD001});
    EXPECT_EQ(get_out(1, 0), 0) << "never written";
    for (int32_t value : {7, -1, 0, INT_MIN, 1}) {
        write_bit(0, 5, value);
        const uint64_t entries = recording::lock_entries();
        recording::take();
        EXPECT_EQ(get_out(0, 5), value);
        EXPECT_TRUE(recording::take().empty());
        // get_out answers from the record of written values, so it neither touches a port nor
        // enters the lock.
        EXPECT_EQ(recording::lock_entries(), entries);
    }
    EXPECT_EQ(get_out(1, 5), 0) << "per card";
}

TEST_F(IoBitsTest, OutputNumberOutOfRangeIsRefused) {
    // Plants a known value in the highest valid output. The checks after the loop show that the
    // refused calls changed neither its record nor its WR3 bit.
    write_bit(0, 31, 3);
    recording::take();
    for (int32_t bit : {32, -1, INT_MIN, INT_MAX}) {
        expect_bit_refused_in_lock("write_bit", [&] { return write_bit(0, bit, 1); });
        // Sampled again here because the refused write_bit has just entered the lock once.
        const uint64_t entries = recording::lock_entries();
        EXPECT_EQ(get_out(0, bit), -1);
        EXPECT_EQ(recording::lock_entries(), entries) << "get_out checks before any lock";
    }
    EXPECT_EQ(get_out(0, 31), 3);
    EXPECT_EQ(card0().axis[3].wr3, 0x0800);
    EXPECT_EQ(get_out(1, 0), -1) << "card = card_count";
}

// ---- inputs

// Rows pinned by number, independently of the table.
TEST_F(IoBitsTest, InputNumbersReadTheirRegisterBit) {
    struct Case {
        int32_t bit;
        Trace high;  // the row's bit at 1, every other bit 0
        int32_t result;
    };
    // RR2 rows need an axis selection first, while RR4 and RR5 are read directly. With limit logic
    // 0 a raw 1 on a limit input reads as 0, whereas the RR4 and RR5 rows return the raw bit.
    const Case cases[] = {
        {0, {select(1), RR2 >> 0x0008}, 0},  // plus limit, logic 0: inverted
        {1, {select(1), RR2 >> 0x0004}, 0},  // minus limit
        {2, {RR4 >> 0x0001}, 1},
        {5, {RR4 >> 0x0080}, 1},
        {6, {select(2), RR2 >> 0x0008}, 0},
        {11, {RR4 >> 0x8000}, 1},
        {13, {select(3), RR2 >> 0x0004}, 0},
        {17, {RR5 >> 0x0080}, 1},
        {19, {select(4), RR2 >> 0x0004}, 0},
        {22, {RR5 >> 0x0400}, 1},
        {24, {RR4 >> 0x0008}, 1},
        {27, {RR4 >> 0x4000}, 1},
        {29, {RR5 >> 0x0040}, 1},
        {31, {RR5 >> 0x4000}, 1},
        {32, {RR4 >> 0x0010}, 1},
        {33, {RR4 >> 0x0020}, 1},
        {34, {select(1), RR2 >> 0x0020}, 0},  // always inverted
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(runs(c.high, [&] { EXPECT_EQ(read_bit(0, c.bit), c.result); }))
            << "input " << c.bit;
    }
}

// Every row of the shared table: only its own bit matters, and the
// correction follows the row and the axis's limit logic.
TEST_F(IoBitsTest, EveryInputReadsOnlyItsOwnBit) {
    // The mixed pair {1, 0} is what catches a plus row using the minus entry, or the reverse;
    // equal pairs would hide such a swap.
    for (const LimitLogic logic : {LimitLogic{0, 0}, LimitLogic{1, 1}, LimitLogic{1, 0}}) {
        for (int32_t i = 0; i < AXES; ++i) card0().limit_logic[i] = logic;
        for (int32_t bit = 0; bit < io::INPUT_COUNT; ++bit) {
            const io::InputBit& in = io::INPUT_TABLE[bit];
            bool inverted = in.correction == io::Correction::inverted;
            if (in.correction == io::Correction::limit_plus) inverted = logic.plus == 0;
            if (in.correction == io::Correction::limit_minus) inverted = logic.minus == 0;
            for (const bool level : {false, true}) {
                // All other bits get the opposite level, so reading a wrong bit gives the wrong
                // answer. For mask 0x0020 the card answers 0x0020 for high and 0xFFDF for low.
                const uint16_t answer = level ? in.mask : static_cast<uint16_t>(~in.mask);
                Trace expected;
                // Axis 0 in the table marks a register that is read without a selection.
                if (in.axis != 0) expected.push_back(select(in.axis));
                expected.push_back(Step{in.reg.offset, answer, false});
                // Comparing two bools with != acts as an exclusive or: a high level gives 1 when
                // not inverted, and a low level gives 1 when inverted.
                const int32_t result = level != inverted ? 1 : 0;
                EXPECT_TRUE(runs(expected, [&] { EXPECT_EQ(read_bit(0, bit), result); }))
                    << "input " << bit << ", level " << level << ", logic " << logic.plus << "/"
                    << logic.minus;
            }
        }
    }
}

// The plus and minus entries correct their own input only.
TEST_F(IoBitsTest, LimitInputsFollowTheirOwnLogicEntry) {
    card0().limit_logic[0] = LimitLogic{1, 0};
    EXPECT_TRUE(
        runs({select(1), RR2 >> 0x0008}, [] { EXPECT_EQ(read_bit(0, KMC_IN_LMT_PLUS_1), 1); }));
    EXPECT_TRUE(
        runs({select(1), RR2 >> 0x0004}, [] { EXPECT_EQ(read_bit(0, KMC_IN_LMT_MINUS_1), 0); }));
    // Both limit bits read 0 here, so the differing results come from the logic alone: plus has
    // logic 0 and is inverted to 1, minus has logic 1 and stays 0.
    card0().limit_logic[3] = LimitLogic{0, 1};
    EXPECT_TRUE(
        runs({select(4), RR2 >> 0x0000}, [] { EXPECT_EQ(read_bit(0, KMC_IN_LMT_PLUS_4), 1); }));
    EXPECT_TRUE(
        runs({select(4), RR2 >> 0x0000}, [] { EXPECT_EQ(read_bit(0, KMC_IN_LMT_MINUS_4), 0); }));
    // The emergency input ignores limit logic.
    EXPECT_TRUE(runs({select(1), RR2 >> 0xFFDF}, [] { EXPECT_EQ(read_bit(0, KMC_IN_EMG), 1); }));
}

TEST_F(IoBitsTest, InputNumberOutOfRangeIsRefusedInsideTheLock) {
    // 35 is the first number past the last input, 34.
    for (int32_t bit : {35, -1, INT_MIN, INT_MAX}) {
        expect_bit_refused_in_lock("read_bit", [&] { return read_bit(0, bit); });
    }
    EXPECT_EQ(read_bit(1, 0), -1) << "card = card_count";
}

// Each RR4/RR5 bit has at most one number, each output register bit exactly one.
TEST_F(IoBitsTest, TablesNameEachRegisterBitOnce) {
    uint16_t rr4 = 0, rr5 = 0;
    int32_t rr2_rows = 0;
    for (const io::InputBit& in : io::INPUT_TABLE) {
        uint16_t& seen = in.reg.offset == RR4.offset ? rr4 : rr5;
        // RR2 exists per axis, so the same bit legitimately recurs under different axes and cannot
        // go through the once-only check. These rows are just counted, and leave before the rr5
        // mask bound to seen is used.
        if (in.reg.offset == RR2.offset) {
            ++rr2_rows;
            continue;
        }
        EXPECT_EQ(seen & in.mask, 0);
        seen = static_cast<uint16_t>(seen | in.mask);
    }
    // Two limit inputs on each of four axes, plus the emergency input.
    EXPECT_EQ(rr2_rows, 9);
    EXPECT_EQ(rr4, 0xCFFF);  // bits 4, 5 of axis 2 have no number
    EXPECT_EQ(rr5, 0xCFCF);

    uint16_t wr4 = 0;
    uint16_t wr3[AXES] = {};
    for (const io::OutputBit& out : io::OUTPUT_TABLE) {
        // Axis 0 stands for WR4, so WR3 rows use axis - 1 as index and each axis collects its own
        // mask.
        uint16_t& seen = out.axis == 0 ? wr4 : wr3[out.axis - 1];
        EXPECT_EQ(seen & out.mask, 0);
        seen = static_cast<uint16_t>(seen | out.mask);
    }
    EXPECT_EQ(wr4, 0xFFFF);
    for (uint16_t w : wr3) EXPECT_EQ(w, 0x0F00);
}

}  // namespace
}  // namespace kmc::test
