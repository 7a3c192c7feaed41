/*
 * Checks the port accesses a library call makes against an expected register trace. The fixture
 * sets up simulated cards and initialises the library; runs() then queues the expected reads as
 * the card's answers, makes the call and hands the record to same_trace(), which stops at the
 * first difference. The recording is shared state that take() empties, so it is drained before
 * each call to keep earlier accesses out of the comparison.
 */
#include "support/trace.h"

#include <cstdio>

#include "core/card_facts.h"

namespace kmc::test {

Trace operator+(Trace a, const Trace& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The command word comes last, after both data halves: 0x00012345 gives WR6 0x2345, WR7 0x0001,
// then WR0.
Trace data_command(int32_t axis, Cmd code, uint32_t value) {
    return {WR6 << (value & 0xFFFFu), WR7 << (value >> 16), WR0 << cmd(axis, code)};
}

std::string describe(const Step& s) {
    // Registers are two ports apart, so offset 12 prints as register 6.
    char text[64];
    std::snprintf(text, sizeof text, "%s%u %s 0x%04X (card %d)", s.write ? "WR" : "RR",
                  static_cast<unsigned>(s.offset / 2), s.write ? "<-" : "->",
                  static_cast<unsigned>(s.value), static_cast<int>(s.card));
    return text;
}

namespace {

std::string describe_access(const recording::Access& a, const std::vector<uint16_t>& bases) {
    for (size_t card = 0; card < bases.size(); ++card) {
        // The subtraction is done in int, so a port below the base gives a negative offset and
        // fails the window test instead of wrapping.
        const int offset = a.port - bases[card];
        if (offset >= 0 && offset < static_cast<int>(CARD_WINDOW_PORTS) && offset % 2 == 0 &&
            a.width == 2) {
            return describe(
                Step{static_cast<uint16_t>(offset), a.value, a.write, static_cast<int32_t>(card)});
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "port 0x%04X %s 0x%08X (width %u)", a.port,
                  a.write ? "<-" : "->", a.value, a.width);
    return text;
}

}  // namespace

::testing::AssertionResult same_trace(const Trace& expected,
                                      const std::vector<recording::Access>& actual,
                                      const std::vector<uint16_t>& bases) {
    // Running to the longer length makes a missing or surplus access a mismatch too, shown as
    // "nothing" on the shorter side.
    const size_t n = std::max(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i) {
        std::string want = i < expected.size() ? describe(expected[i]) : "nothing";
        std::string got = i < actual.size() ? describe_access(actual[i], bases) : "nothing";
        bool match = i < expected.size() && i < actual.size();
        if (match) {
            const Step& e = expected[i];
            const recording::Access& a = actual[i];
            match =
                a.write == e.write && a.width == 2 &&
                a.port == static_cast<uint16_t>(bases.at(static_cast<size_t>(e.card)) + e.offset) &&
                a.value == e.value;
        }
        if (!match) {
            return ::testing::AssertionFailure()
                   << "access " << (i + 1) << " of " << expected.size() << " expected ("
                   << actual.size() << " made): expected " << want << ", got " << got;
        }
    }
    return ::testing::AssertionSuccess();
}

void CardTest::init_cards(const std::vector<uint32_t>& bar3s) {
    recording::reset();
    for (size_t i = 0; i < bar3s.size(); ++i) {
        recording::add_card(1, static_cast<uint32_t>(i), 0, bar3s[i]);
    }
    ASSERT_EQ(kmc2615_initial(), static_cast<int32_t>(bar3s.size()));
    // Drops the accesses of initialisation, so tests start from an empty record.
    recording::take();
}

uint16_t CardTest::base(int32_t card) const {
    int32_t b = 0;
    get_address(card, &b);
    return static_cast<uint16_t>(b);
}

::testing::AssertionResult CardTest::runs(const Trace& expected,
                                          const std::function<void()>& call) {
    std::vector<uint16_t> bases;
    for (int32_t card = 0; card < MAX_CARDS; ++card) bases.push_back(base(card));
    recording::take();
    // The answers must be queued before the call, in trace order, because the call reads them as
    // it runs.
    for (const Step& s : expected) {
        if (!s.write) {
            recording::queue_read(
                static_cast<uint16_t>(bases.at(static_cast<size_t>(s.card)) + s.offset), s.value);
        }
    }
    call();
    const auto result = same_trace(expected, recording::take(), bases);
    // A lock left held is reported in place of any trace mismatch.
    if (recording::lock_held()) {
        return ::testing::AssertionFailure() << "card_lock still held after the call";
    }
    return result;
}

Trace CardTest::record(const std::function<void()>& call) {
    recording::take();
    call();
    // Offsets are taken from card 0 whichever card was accessed, and the access width is not kept.
    const uint16_t b0 = base(0);
    Trace out;
    for (const auto& a : recording::take()) {
        out.push_back(Step{static_cast<uint16_t>(a.port - b0), a.value, a.write});
    }
    return out;
}

}  // namespace kmc::test
