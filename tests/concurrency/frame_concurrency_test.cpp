// Several threads calling into the library on different cards at once: the
// register sequence of one call never interleaves with another's.
#include <thread>

#include "core/frame.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

constexpr int THREADS = 4;
constexpr int CALLS = 2000;

// A three-access sequence through the call frame: data words, command word.
int32_t load_pulses(int32_t card, int32_t axis, int32_t value) {
    return axis_call(card, axis, [&](LockedCard& c, Axis a) {
        c.io.command_with_data(a, CMD_PULSES, value);
        return RESULT_OK;
    });
}

class FrameConcurrencyTest : public CardTest {};

TEST_F(FrameConcurrencyTest, SequencesOfDifferentCardsNeverInterleave) {
    init_cards({0xE001, 0xD001, 0xC001, 0xB001});
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < CALLS; ++i) load_pulses(t, 1 + i % 4, i);
        });
    }
    for (auto& th : threads) th.join();

    const auto record = recording::take();
    ASSERT_EQ(record.size(), static_cast<size_t>(THREADS * CALLS * 3));
    for (size_t i = 0; i < record.size(); i += 3) {
        const uint16_t card_base = record[i].port & 0xFFF0;
        ASSERT_EQ(record[i].port, card_base + WR6.offset) << "at " << i;
        ASSERT_EQ(record[i + 1].port, card_base + WR7.offset) << "at " << i;
        ASSERT_EQ(record[i + 2].port, card_base + WR0.offset) << "at " << i;
    }
    EXPECT_FALSE(recording::lock_held());
}

}  // namespace
}  // namespace kmc::test
