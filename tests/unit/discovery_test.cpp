// Card discovery and initialisation on fake configuration spaces.
#include <climits>

#include "core/state.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

// Tests place their own cards before initialising, so this fixture only clears the simulated bus.
// g_state is global and outlives it: a test about kept tables must first make a successful
// initialisation of its own.
class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { recording::reset(); }

    // Returns the accesses made by initialisation and empties the record. A wrong result is
    // reported without stopping the test, and callers that need only the new state ignore the
    // returned list.
    std::vector<recording::Access> initial_record(int32_t expected_result) {
        EXPECT_EQ(kmc2615_initial(), expected_result);
        return recording::take();
    }
    // The start value -7 is no possible base, so a call that reports success without storing
    // anything is noticed.
    static int32_t address(int32_t card) {
        int32_t base = -7;
        EXPECT_EQ(get_address(card, &base), 0);
        return base;
    }
};

// The nine writes expected for each card: reset, selection of all four axes (mask 0x0F in the high
// byte), WR1 to WR4, then two data words followed by their command. The data must precede 0x0F60.
Trace default_sequence(int32_t card) {
    return {on(card, WR0 << 0x8000), on(card, WR0 << 0x0F0F), on(card, WR1 << 0x0000),
            on(card, WR2 << 0x0040), on(card, WR3 << 0x0000), on(card, WR4 << 0x0000),
            on(card, WR6 << 0x0001), on(card, WR7 << 0x0000), on(card, WR0 << 0x0F60)};
}

TEST_F(DiscoveryTest, NoCardWritesNothingAndFindsNone) {
    recording::add_function(0, 3, 0, 0x12345678, 0xE001);  // another device
    EXPECT_TRUE(initial_record(0).empty());
    EXPECT_EQ(g_state.card_count.load(), 0);
    // One read for each of 256 x 32 x 8 = 65536 functions: a device that doesn't match costs no
    // further read.
    EXPECT_EQ(recording::config_reads(), 256u * 32u * 8u + 0u);
}

TEST_F(DiscoveryTest, OneCardGetsResetAndDefaultsInOrder) {
    recording::add_card(1, 0, 0, 0x0000E001);
    const auto accesses = initial_record(1);
    EXPECT_EQ(address(0), 0xE000);
    EXPECT_TRUE(same_trace(default_sequence(0), accesses, {0xE000}));
}

// An I/O BAR keeps flags in its two lowest bits, so 0xE003 must give the base 0xE000.
TEST_F(DiscoveryTest, Bar3LowBitsAreMaskedOff) {
    recording::add_card(0, 5, 0, 0x0000E003);
    initial_record(1);
    EXPECT_EQ(address(0), 0xE000);
}

// The cards are added out of order on purpose of the check: bus 0 device 9 must become card 0
// although it is added last.
TEST_F(DiscoveryTest, CardsAreNumberedInBusDeviceFunctionOrder) {
    recording::add_card(1, 0, 0, 0xD001);
    recording::add_card(0, 12, 0, 0xC001);
    recording::add_card(0, 9, 0, 0xB001);
    const auto accesses = initial_record(3);
    EXPECT_EQ(address(0), 0xB000);
    EXPECT_EQ(address(1), 0xC000);
    EXPECT_EQ(address(2), 0xD000);
    // Reset one after another, after the whole scan, all under card_lock.
    EXPECT_TRUE(same_trace(default_sequence(0) + default_sequence(1) + default_sequence(2),
                           accesses, {0xB000, 0xC000, 0xD000}));
    EXPECT_EQ(recording::unlocked_accesses(), 0u);
    EXPECT_FALSE(recording::lock_held());
}

TEST_F(DiscoveryTest, OnlyTheFirstMatchingFunctionOfADeviceCounts) {
    recording::add_card(0, 4, 0, 0xB001);
    recording::add_card(0, 4, 1, 0xC001);
    initial_record(1);
    EXPECT_EQ(address(0), 0xB000);
}

// Bit 0 of a BAR is clear for memory space, so function 0 gives no port base. It must not use up
// the device, whose function 1 is still a valid card.
TEST_F(DiscoveryTest, MemoryBarIsSkippedAndTheNextFunctionExamined) {
    recording::add_card(0, 4, 0, 0xF0000000);
    recording::add_card(0, 4, 1, 0xC001);
    initial_record(1);
    EXPECT_EQ(address(0), 0xC000);
}

TEST_F(DiscoveryTest, ZeroIoBaseFailsAndKeepsTheFormerTables) {
    recording::add_card(0, 1, 0, 0xB001);
    recording::add_card(0, 2, 0, 0xC001);
    initial_record(2);

    // Clears the simulated bus only; the library still holds the two cards found above.
    recording::reset();
    recording::add_card(0, 1, 0, 0xA001);
    recording::add_card(0, 2, 0, 0x00000001);
    // The first card of this scan is valid, yet nothing is written to it: resets wait until the
    // whole scan has succeeded.
    EXPECT_TRUE(initial_record(-2).empty());
    EXPECT_EQ(g_state.card_count.load(), 2);
    EXPECT_EQ(address(0), 0xB000);  // not the 0xA000 of the failed scan
    EXPECT_EQ(address(1), 0xC000);
}

TEST_F(DiscoveryTest, AtMostSixteenCardsAreRecorded) {
    // The bases lie 0x10 apart, so the sixteenth card has BAR 0x1001 + 0xF0 = 0x10F1 and base
    // 0x10F0.
    for (uint32_t d = 0; d < 17; ++d) recording::add_card(0, d, 0, 0x1001 + d * 0x10);
    initial_record(16);
    EXPECT_EQ(address(15), 0x10F0);
}

TEST_F(DiscoveryTest, MatchesAfterTheSixteenthCardAreIgnoredWhateverTheirBase) {
    for (uint32_t d = 0; d < 16; ++d) recording::add_card(0, d, 0, 0x1001 + d * 0x10);
    recording::add_card(0, 16, 0, 0x00000001);  // a zero I/O base, but a seventeenth card
    // Within the first sixteen, a zero base would fail the scan with -2; here the result stays 16.
    initial_record(16);
    EXPECT_EQ(g_state.card_count.load(), 16);
    EXPECT_EQ(address(15), 0x10F0);
}

TEST_F(DiscoveryTest, PortAccessFailureReturnsMinusOneAndScansNothing) {
    recording::add_card(1, 0, 0, 0xE001);
    initial_record(1);
    recording::reset();
    recording::set_enable_result(-1);
    EXPECT_TRUE(initial_record(-1).empty());
    // No configuration read may happen once port access is refused, and the count from the first
    // call stays.
    EXPECT_EQ(recording::config_reads(), 0u);
    EXPECT_EQ(g_state.card_count.load(), 1);
}

TEST_F(DiscoveryTest, CardWhoseWindowCannotBeReachedFailsTheScan) {
    recording::add_card(1, 0, 0, 0xE001);
    recording::set_window_usable(0xE000, false);
    EXPECT_TRUE(initial_record(-1).empty());
}

// A base beyond the 16-bit port space would be cut down onto another
// card's window (0x1E000 onto 0xE000): the card is unusable, and the scan
// fails as for a window that cannot open, keeping the former tables.
TEST_F(DiscoveryTest, BaseAboveThePortSpaceFailsTheScan) {
    recording::add_card(0, 1, 0, 0xB001);
    initial_record(1);

    recording::reset();
    recording::add_card(0, 1, 0, 0xA001);
    recording::add_card(1, 0, 0, 0x0001E001);
    EXPECT_TRUE(initial_record(-1).empty());
    EXPECT_EQ(g_state.card_count.load(), 1);
    EXPECT_EQ(address(0), 0xB000);

    // The highest base the port space holds is accepted.
    recording::reset();
    // Base 0xFFF0 leaves sixteen ports, the last of them 0xFFFF.
    recording::add_card(0, 1, 0, 0x0000FFF1);
    initial_record(1);
    EXPECT_EQ(address(0), 0xFFF0);
}

TEST_F(DiscoveryTest, SecondInitialResetsShadowsAndKeepsTheLock) {
    recording::add_card(1, 0, 0, 0xE001);
    recording::add_card(1, 1, 0, 0xD001);
    initial_record(2);
    // Spoils register copies, limit logic and outputs on both cards, plus two settings that belong
    // to the library, to see which of them a second initialisation restores.
    g_state.cards[1].axis[2].wr2 = 0x1234;
    g_state.cards[1].limit_logic[0] = LimitLogic{1, 1};
    g_state.cards[0].out_reg = 0x55;
    g_state.vector_mode = 1;
    g_state.out_bits[0][3] = 7;

    initial_record(2);
    for (int card = 0; card < 2; ++card) {
        for (const AxisShadow& s : g_state.cards[card].axis) {
            EXPECT_EQ(s.range, 8000000);
            EXPECT_EQ(s.wr1, 0x0000);
            EXPECT_EQ(s.wr2, 0x0040);
            EXPECT_EQ(s.wr3, 0x0000);
            EXPECT_EQ(s.ext_lo, 0x0001);
            EXPECT_EQ(s.ext_hi, 0x0000);
        }
        EXPECT_EQ(g_state.cards[card].out_reg, 0);
        EXPECT_EQ(g_state.cards[card].limit_logic[0].plus, 0);
    }
    EXPECT_EQ(g_state.vector_mode, 1);  // kept across initialisation
    EXPECT_EQ(g_state.out_bits[0][3].load(), 7);
    // Initialisation leaves these two alone, so they must be put back by hand or later tests in
    // the same process would inherit them.
    g_state.vector_mode = 0;
    g_state.out_bits[0][3] = 0;

    int32_t version = 0;
    EXPECT_EQ(get_lib_vision(&version), 0);
    EXPECT_FALSE(recording::lock_held());
}

TEST_F(DiscoveryTest, SmallFunctions) {
    EXPECT_EQ(kmc2615_end(), 0);
    int32_t version = 0;
    const uint64_t entries = recording::lock_entries();
    EXPECT_EQ(get_lib_vision(&version), 0);
    EXPECT_EQ(version, 1010);
    // One more entry means the call takes the lock exactly once.
    EXPECT_EQ(recording::lock_entries(), entries + 1);
    EXPECT_EQ(get_lib_vision(nullptr), 1);

    // get_address checks its index against the table, not the card count.
    for (int32_t card : {-1, 16, INT_MAX, INT_MIN}) {
        int32_t base = -7;
        EXPECT_EQ(get_address(card, &base), 1) << card;
        // A refused index must leave the caller's variable untouched.
        EXPECT_EQ(base, -7);
    }
    EXPECT_EQ(get_address(0, nullptr), 1);
    // Nothing in this test may reach a port, from kmc2615_end() to the refused calls.
    EXPECT_TRUE(recording::take().empty());
}

}  // namespace
}  // namespace kmc::test
