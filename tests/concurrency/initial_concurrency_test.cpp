// A rescan while other threads call the library: kmc2615_initial resets the
// cards under card_lock, so no call sees a half-reset card or writes into
// the middle of a reset, and no shadow is written by two threads at once
// (ThreadSanitizer watches the shadows).
#include <atomic>
#include <thread>

#include "support/trace.h"

namespace kmc::test {
namespace {

class InitialConcurrencyTest : public CardTest {};

TEST_F(InitialConcurrencyTest, RescanAndCallsNeverInterleave) {
    init_cards({0xE001});
    std::atomic<bool> done{false};
    std::thread caller([&] {
        for (int32_t i = 0; !done.load(std::memory_order_relaxed); ++i) {
            set_range(0, 1 + i % 4, 16000 + i % 1000);
            set_pulse_mode(0, 1 + i % 4, i & 1, 0, 1);
        }
    });
    constexpr int RESCANS = 8;
    for (int i = 0; i < RESCANS; ++i) ASSERT_EQ(kmc2615_initial(), 1);
    done = true;
    caller.join();

    // Every reset is the whole default sequence, from the reset word on.
    const Trace reset = {WR0 << 0x8000, WR0 << 0x0F0F, WR1 << 0x0000, WR2 << 0x0040, WR3 << 0x0000,
                         WR4 << 0x0000, WR6 << 0x0001, WR7 << 0x0000, WR0 << 0x0F60};
    const auto record = recording::take();
    int resets = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        if (!(record[i].write && record[i].port == 0xE000 && record[i].value == 0x8000)) continue;
        ASSERT_LE(i + reset.size(), record.size());
        const std::vector<recording::Access> part(
            record.begin() + static_cast<ptrdiff_t>(i),
            record.begin() + static_cast<ptrdiff_t>(i + reset.size()));
        ASSERT_TRUE(same_trace(reset, part, {0xE000})) << "reset " << resets;
        ++resets;
    }
    EXPECT_EQ(resets, RESCANS);
    EXPECT_EQ(recording::unlocked_accesses(), 0u);
}

}  // namespace
}  // namespace kmc::test
