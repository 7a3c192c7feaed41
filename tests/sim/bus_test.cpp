// The virtual bus: the configuration mechanism, the cards' windows, the
// record of port accesses and virtual time, through the port primitives,
// the library and the simulator interface.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "kmc2615.h"
#include "kmc2615sim.h"
#include "support/ports.h"

// Found by argument-dependent lookup: kmcsim_access is a global C type.
bool operator==(const kmcsim_access& a, const kmcsim_access& b) {
    return a.time == b.time && a.value == b.value && a.port == b.port && a.width == b.width &&
           a.write == b.write;
}

std::ostream& operator<<(std::ostream& os, const kmcsim_access& a) {
    return os << "{t " << a.time << ", port 0x" << std::hex << a.port << (a.write ? " <- " : " -> ")
              << "0x" << a.value << std::dec << ", width " << int{a.width} << "}";
}

namespace {

constexpr uint32_t CARD_ID = 0x261510B5;

using kmc::test::config_address;
using kmc::test::config_read;
using kmc::test::port_read;

std::vector<kmcsim_access> take_trace() {
    std::vector<kmcsim_access> out(1u << 20);
    const int n = kmcsim_trace_read(out.data(), static_cast<int>(out.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

class SimBusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(kmcsim_reset(), 0); }
};

TEST_F(SimBusTest, ConfigurationMechanismAnswersForThePlacedCards) {
    ASSERT_EQ(kmcsim_add_card(0, 9, 0, 0x0000B001), 0);
    ASSERT_EQ(kmcsim_add_card(2, 31, 7, 0xF0000000), 1);
    EXPECT_EQ(config_read(config_address(0, 9, 0, 0x00)), CARD_ID);
    EXPECT_EQ(config_read(config_address(0, 9, 0, 0x1C)), 0x0000B001u);
    EXPECT_EQ(config_read(config_address(0, 9, 0, 0x1F)), 0x0000B001u);  // dword-aligned
    EXPECT_EQ(config_read(config_address(0, 9, 0, 0x10)), 0u);           // another register
    EXPECT_EQ(config_read(config_address(2, 31, 7, 0x1C)), 0xF0000000u);
    EXPECT_EQ(config_read(config_address(0, 9, 1, 0x00)), 0xFFFFFFFFu);  // absent function
    EXPECT_EQ(config_read(config_address(0, 9, 0, 0x00) & 0x7FFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(port_read(0xCF8, 4), config_address(0, 9, 0, 0x00) & 0x7FFFFFFFu);
    SetPortVal(0xCF8, 0xFFFF, 2);  // only 32-bit writes latch an address
    EXPECT_EQ(port_read(0xCF8, 4), config_address(0, 9, 0, 0x00) & 0x7FFFFFFFu);

    // Only 32-bit reads of 0xCFC are answered; writes go nowhere.
    SetPortVal(0xCF8, config_address(0, 9, 0, 0x1C), 4);
    SetPortVal(0xCFC, 0x12345678, 4);
    EXPECT_EQ(port_read(0xCFC, 2), 0xFFFFu);
    EXPECT_EQ(port_read(0xCFC, 4), 0x0000B001u);
}

TEST_F(SimBusTest, LibraryFindsTheBusCardsInScanOrder) {
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0xD001), 0);
    ASSERT_EQ(kmcsim_add_card(0, 12, 0, 0xC001), 1);
    ASSERT_EQ(kmcsim_add_card(0, 9, 0, 0xB003), 2);
    ASSERT_EQ(kmc2615_initial(), 3);
    const int32_t expected[] = {0xB000, 0xC000, 0xD000};
    for (int32_t card = 0; card < 3; ++card) {
        int32_t base = 0;
        get_address(card, &base);
        EXPECT_EQ(base, expected[card]) << "card " << card;
    }

    ASSERT_EQ(kmcsim_reset(), 0);
    EXPECT_EQ(kmc2615_initial(), 0);  // an empty bus
}

TEST_F(SimBusTest, InitialisationIsRecordedAccessByAccessAtItsVirtualTime) {
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    ASSERT_EQ(kmcsim_advance(0.25), 0);
    ASSERT_EQ(kmcsim_trace_enable(1), 0);
    ASSERT_EQ(kmc2615_initial(), 1);
    const auto trace = take_trace();

    // Every function of every bus is read once (0xCF8 written, 0xCFC read)
    // except the seven after the card's function, the card's BAR3 once more,
    // then the card's nine initialisation writes.
    ASSERT_EQ(trace.size(), 2u * (65536u - 7u) + 2u + 9u);
    EXPECT_EQ(trace[0], (kmcsim_access{0.25, 0x80000000u, 0xCF8, 4, 1}));
    EXPECT_EQ(trace[1], (kmcsim_access{0.25, 0xFFFFFFFFu, 0xCFC, 4, 0}));
    const struct {
        uint16_t port;
        uint32_t value;
    } writes[] = {{0xE000, 0x8000}, {0xE000, 0x0F0F}, {0xE002, 0x0000},
                  {0xE004, 0x0040}, {0xE006, 0x0000}, {0xE008, 0x0000},
                  {0xE00C, 0x0001}, {0xE00E, 0x0000}, {0xE000, 0x0F60}};
    const size_t first = trace.size() - 9;
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(trace[first + i], (kmcsim_access{0.25, writes[i].value, writes[i].port, 2, 1}))
            << "write " << i;
    }
}

TEST_F(SimBusTest, CardWindowTakesSixteenBitAccesses) {
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    int32_t wr4 = -1;
    int32_t axis_bits = -1;

    SetPortVal(0xE008, 0x1234, 2);
    ASSERT_EQ(kmcsim_get_outputs(0, &wr4, &axis_bits), 0);
    EXPECT_EQ(wr4, 0x1234);
    EXPECT_EQ(port_read(0xE008, 2), 0xFFFFu);  // RR4: every input high
    EXPECT_EQ(port_read(0xE00E, 2), 0u);       // RR7: nothing read yet

    // Card registers take 16-bit accesses only.
    SetPortVal(0xE008, 0x56, 1);
    SetPortVal(0xE008, 0x5678, 4);
    ASSERT_EQ(kmcsim_get_outputs(0, &wr4, &axis_bits), 0);
    EXPECT_EQ(wr4, 0x1234);
    EXPECT_EQ(port_read(0xE008, 1), 0xFFFFFFFFu);  // 0xFF, sign-extended
    EXPECT_EQ(port_read(0xE008, 4), 0xFFFFFFFFu);
    EXPECT_EQ(port_read(0xE009, 2), 0xFFFFu);  // between two registers

    // Ports of no card.
    EXPECT_EQ(port_read(0xE010, 2), 0xFFFFu);
    EXPECT_EQ(port_read(0xDFFE, 2), 0xFFFFu);
    EXPECT_EQ(port_read(0x0300, 1), 0xFFFFFFFFu);
    EXPECT_EQ(port_read(0x0300, 4), 0xFFFFFFFFu);
}

TEST_F(SimBusTest, CardWithoutAnIoBarHasNoWindow) {
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E000), 0);
    SetPortVal(0xE008, 0x1234, 2);
    int32_t wr4 = -1;
    int32_t axis_bits = -1;
    ASSERT_EQ(kmcsim_get_outputs(0, &wr4, &axis_bits), 0);
    EXPECT_EQ(wr4, 0);
    EXPECT_EQ(port_read(0xE008, 2), 0xFFFFu);
}

TEST_F(SimBusTest, RecordHoldsWhatWasReadBackAndMovesOutOldestFirst) {
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    ASSERT_EQ(kmcsim_trace_enable(1), 0);
    SetPortVal(0xE002, 0xABCD1234, 2);
    ASSERT_EQ(kmcsim_advance(1.5), 0);
    port_read(0xE002, 2);
    port_read(0x0300, 1);
    SetPortVal(0x0300, 0x1FF, 1);

    kmcsim_access got[3] = {};
    ASSERT_EQ(kmcsim_trace_read(got, 2), 2);
    EXPECT_EQ(got[0], (kmcsim_access{0.0, 0x1234, 0xE002, 2, 1}));
    EXPECT_EQ(got[1], (kmcsim_access{1.5, 0x0000, 0xE002, 2, 0}));
    ASSERT_EQ(kmcsim_trace_read(got, 3), 2);
    EXPECT_EQ(got[0], (kmcsim_access{1.5, 0xFF, 0x0300, 1, 0}));
    EXPECT_EQ(got[1], (kmcsim_access{1.5, 0xFF, 0x0300, 1, 1}));
    EXPECT_EQ(kmcsim_trace_read(got, 3), 0);

    // Stopping keeps what was recorded and records nothing more.
    port_read(0xE002, 2);
    ASSERT_EQ(kmcsim_trace_enable(0), 0);
    port_read(0xE004, 2);
    ASSERT_EQ(kmcsim_trace_read(got, 3), 1);
    EXPECT_EQ(got[0].port, 0xE002);

    // Starting again empties the record.
    port_read(0xE004, 2);
    ASSERT_EQ(kmcsim_trace_enable(1), 0);
    EXPECT_EQ(kmcsim_trace_read(got, 3), 0);
}

TEST_F(SimBusTest, FullRecordDropsTheNewestAndCountsThem) {
    constexpr uint32_t CAPACITY = 1u << 20;
    ASSERT_EQ(kmcsim_trace_enable(1), 0);
    for (uint32_t i = 0; i < CAPACITY + 3; ++i) SetPortVal(0x0300, i & 0xFF, 1);
    EXPECT_EQ(kmcsim_trace_dropped(), 3);

    auto trace = take_trace();
    ASSERT_EQ(trace.size(), CAPACITY);
    EXPECT_EQ(trace.front().value, 0u);
    EXPECT_EQ(trace.back().value, (CAPACITY - 1) & 0xFFu);

    // Room again: recorded, and the count of dropped accesses kept.
    SetPortVal(0x0300, 0x42, 1);
    EXPECT_EQ(take_trace().size(), 1u);
    EXPECT_EQ(kmcsim_trace_dropped(), 3);
    ASSERT_EQ(kmcsim_trace_enable(1), 0);
    EXPECT_EQ(kmcsim_trace_dropped(), 0);
}

TEST_F(SimBusTest, ManualClockMovesOnlyWhenAdvanced) {
    double t = -1;
    ASSERT_EQ(kmcsim_time(&t), 0);
    EXPECT_EQ(t, 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(kmcsim_time(&t), 0);
    EXPECT_EQ(t, 0.0);

    // Whole nanoseconds: steps that add up to 0.3 s land exactly on 0.3 s.
    ASSERT_EQ(kmcsim_advance(0.1), 0);
    ASSERT_EQ(kmcsim_advance(0.2), 0);
    ASSERT_EQ(kmcsim_time(&t), 0);
    EXPECT_EQ(t, 0.3);
    ASSERT_EQ(kmcsim_advance(1e-9), 0);
    ASSERT_EQ(kmcsim_advance(0.0), 0);
    ASSERT_EQ(kmcsim_time(&t), 0);
    EXPECT_EQ(t, 0.300000001);
}

TEST_F(SimBusTest, RealClockFollowsTheHostAtItsRate) {
    using host = std::chrono::steady_clock;
    ASSERT_EQ(kmcsim_advance(5.0), 0);
    ASSERT_EQ(kmcsim_use_real_clock(1000.0), 0);
    double t0 = 0;
    double t1 = 0;
    const auto before = host::now();
    ASSERT_EQ(kmcsim_time(&t0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(kmcsim_time(&t1), 0);
    const double host_seconds = std::chrono::duration<double>(host::now() - before).count();
    EXPECT_GE(t0, 5.0);  // continues from the manual clock's time
    EXPECT_GE(t1 - t0, 1000.0 * 0.010 - 1e-6);
    EXPECT_LE(t1 - t0, 1000.0 * host_seconds + 1e-6);

    // Advancing also works on the real clock.
    double t2 = 0;
    ASSERT_EQ(kmcsim_advance(100.0), 0);
    ASSERT_EQ(kmcsim_time(&t2), 0);
    EXPECT_GE(t2 - t1, 100.0);

    // Back to manual: time stops where it is.
    ASSERT_EQ(kmcsim_use_manual_clock(), 0);
    double t3 = 0;
    double t4 = 0;
    ASSERT_EQ(kmcsim_time(&t3), 0);
    EXPECT_GE(t3, t2);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(kmcsim_time(&t4), 0);
    EXPECT_EQ(t4, t3);
}

TEST_F(SimBusTest, ResetEmptiesTheBusAndStopsTheRecord) {
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    ASSERT_EQ(kmcsim_use_real_clock(1.0), 0);
    ASSERT_EQ(kmcsim_trace_enable(1), 0);
    port_read(0xE000, 2);

    ASSERT_EQ(kmcsim_reset(), 0);
    double t = -1;
    ASSERT_EQ(kmcsim_time(&t), 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(config_read(config_address(1, 0, 0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(port_read(0xE000, 2), 0xFFFFu);
    EXPECT_TRUE(take_trace().empty());
    EXPECT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);  // the place is free again
}

TEST_F(SimBusTest, BusHoldsThirtyTwoCards) {
    for (int i = 0; i < 32; ++i) ASSERT_EQ(kmcsim_add_card(0, i, 0, 0x1001 + 0x10 * i), i);
    EXPECT_EQ(kmcsim_add_card(1, 0, 0, 0xE001), -1);
    EXPECT_EQ(kmc2615_initial(), 16);  // the library keeps the first sixteen
}

}  // namespace

// Two cards: the earliest of their events, from a drive's end to an input
// change still to come; none once everything has happened.
TEST(SimNextEventTest, TellsTheEarliestPlannedEventOfAnyCard) {
    ASSERT_EQ(kmcsim_reset(), 0);
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    ASSERT_EQ(kmcsim_add_card(1, 1, 0, 0x0000E101), 1);
    ASSERT_EQ(kmc2615_initial(), 2);
    double at = 0;
    ASSERT_EQ(kmcsim_next_event(&at), 0);
    EXPECT_EQ(at, -1.0);
    EXPECT_EQ(kmcsim_next_event(nullptr), -1);

    // 1000 pulses at a constant 1000 pulses/s (range 8,000,000: M = 1).
    for (int card : {0, 1}) {
        set_startv(card, 1, 1000);
        set_speed(card, 1, 1000);
    }
    pmove(1, 1, 1000);
    double t0 = 0;
    ASSERT_EQ(kmcsim_time(&t0), 0);
    ASSERT_EQ(kmcsim_next_event(&at), 0);
    EXPECT_NEAR(at, t0 + 1.0, 1e-6);
    ASSERT_EQ(kmcsim_set_input_at(0, 2, KMCSIM_IN_STOP0, 0, t0 + 0.25), 0);
    ASSERT_EQ(kmcsim_next_event(&at), 0);
    EXPECT_DOUBLE_EQ(at, t0 + 0.25);

    ASSERT_EQ(kmcsim_advance(0.5), 0);
    ASSERT_EQ(kmcsim_next_event(&at), 0);
    EXPECT_NEAR(at, t0 + 1.0, 1e-6);
    ASSERT_EQ(kmcsim_advance(at - t0 - 0.5 + 1e-9), 0);
    kmcsim_axis a{};
    ASSERT_EQ(kmcsim_get_axis(1, 1, &a), 0);
    EXPECT_EQ(a.driving, 0);
    EXPECT_EQ(a.command_pos, 1000);
    ASSERT_EQ(kmcsim_next_event(&at), 0);
    EXPECT_EQ(at, -1.0);
}
