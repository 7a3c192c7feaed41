// Threads writing different output bits of one card at once: no thread's
// bit is lost from the WR4 and WR3 images, and get_out, which takes no
// lock, only ever sees a value that write_bit stored.
#include <atomic>
#include <thread>

#include "io/bits.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

constexpr int32_t WRITERS = 4;
constexpr int32_t ROUNDS = 1000;

class IoConcurrencyTest : public CardTest {};

TEST_F(IoConcurrencyTest, OutputWritesOfDifferentBitsNeverLoseEachOther) {
    recording::set_mode(recording::Mode::discard);
    std::atomic<bool> done{false};
    std::atomic<int32_t> bad_reads{0};

    // Writer w owns the outputs w, w + 4, ...; it writes the round number
    // (odd rounds) or 0, ending with the value 2 * ROUNDS - 1 for its bits.
    std::vector<std::thread> threads;
    for (int32_t w = 0; w < WRITERS; ++w) {
        threads.emplace_back([w] {
            for (int32_t round = 0; round < 2 * ROUNDS; ++round) {
                const int32_t value = round % 2 == 1 ? round : 0;
                for (int32_t bit = w; bit < io::OUTPUT_COUNT; bit += WRITERS) {
                    write_bit(0, bit, value);
                }
            }
        });
    }
    threads.emplace_back([&] {
        while (!done.load()) {
            const int32_t v = get_out(0, 0);
            if (v != 0 && (v % 2 != 1 || v >= 2 * ROUNDS)) bad_reads.fetch_add(1);
        }
    });
    for (int32_t w = 0; w < WRITERS; ++w) threads[static_cast<size_t>(w)].join();
    done.store(true);
    threads.back().join();
    recording::set_mode(recording::Mode::record);

    EXPECT_EQ(bad_reads.load(), 0);
    EXPECT_EQ(g_state.cards[0].out_reg, 0xFFFF);
    for (int32_t i = 0; i < AXES; ++i) EXPECT_EQ(g_state.cards[0].axis[i].wr3, 0x0F00);
    for (int32_t bit = 0; bit < io::OUTPUT_COUNT; ++bit) {
        EXPECT_EQ(get_out(0, bit), 2 * ROUNDS - 1) << "bit " << bit;
    }
    EXPECT_FALSE(recording::lock_held());
}

}  // namespace
}  // namespace kmc::test
