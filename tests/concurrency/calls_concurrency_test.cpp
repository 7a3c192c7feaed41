// Exported calls from several threads at once: every call's accesses stay
// together in the record, and concurrent read-modify-writes of one axis's
// shadows lose none of each other's bits.
#include <thread>

#include "support/trace.h"

namespace kmc::test {
namespace {

constexpr int CALLS = 1500;

struct Access {
    uint16_t base;
    uint16_t offset;
    uint32_t value;
    bool write;
};

std::vector<Access> card_accesses() {
    std::vector<Access> out;
    for (const auto& a : recording::take()) {
        out.push_back(Access{static_cast<uint16_t>(a.port & 0xFFF0u),
                             static_cast<uint16_t>(a.port & 0x000Fu), a.value, a.write});
    }
    return out;
}

uint16_t code_of(uint32_t word) {
    return static_cast<uint16_t>(word & 0x7Fu);
}
uint16_t axes_of(uint32_t word) {
    return static_cast<uint16_t>((word >> 8) & 0xFu);
}

class CallsConcurrencyTest : public CardTest {};

// Eight threads, two per card on different axes, each cycling through a
// drive, a position read and a mode setting.
TEST_F(CallsConcurrencyTest, CallsNeverInterleave) {
    init_cards({0xE001, 0xD001, 0xC001, 0xB001});
    recording::set_read(0xE000 + RR7.offset, 0x1234);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            const int32_t card = t % 4;
            const int32_t axis = t / 4 + 1;
            for (int i = 0; i < CALLS; ++i) {
                int32_t pos = 0;
                int32_t result = -1;
                switch (i % 3) {
                case 0:
                    result = pmove(card, axis, i % 2 == 0 ? i : -i);
                    break;
                case 1:
                    result = get_command_pos(card, axis, &pos);
                    break;
                default:
                    result = set_pulse_mode(card, axis, i & 1, 0, 1);
                    break;
                }
                ASSERT_EQ(result, 0);
            }
        });
    }
    for (auto& th : threads) th.join();

    // Each call is one of three shapes; all of its accesses name one card
    // and one axis.
    const auto record = card_accesses();
    size_t calls = 0;
    for (size_t i = 0; i < record.size(); ++calls) {
        const Access& first = record[i];
        std::vector<std::pair<uint16_t, bool>> shape;
        if (first.offset == WR6.offset) {
            shape = {{WR6.offset, true}, {WR7.offset, true}, {WR0.offset, true}, {WR6.offset, true},
                     {WR7.offset, true}, {WR0.offset, true}, {WR0.offset, true}};
        } else if (first.offset == WR0.offset && code_of(first.value) == CMD_READ_COMMAND_POS) {
            shape = {{WR0.offset, true}, {RR7.offset, false}, {RR6.offset, false}};
        } else if (first.offset == WR0.offset && code_of(first.value) == CMD_SELECT) {
            shape = {{WR0.offset, true}, {WR2.offset, true}};
        } else {
            FAIL() << "no call starts like access " << i;
        }
        ASSERT_LE(i + shape.size(), record.size());
        uint16_t axes = 0;
        for (size_t k = 0; k < shape.size(); ++k) {
            const Access& a = record[i + k];
            ASSERT_EQ(a.base, first.base) << "access " << i + k << " of another card";
            ASSERT_EQ(a.offset, shape[k].first) << "access " << i + k;
            ASSERT_EQ(a.write, shape[k].second) << "access " << i + k;
            if (a.write && a.offset == WR0.offset) {
                if (axes == 0) axes = axes_of(a.value);
                ASSERT_EQ(axes_of(a.value), axes) << "access " << i + k << " of another axis";
            }
        }
        i += shape.size();
    }
    EXPECT_EQ(calls, 8u * CALLS);
    EXPECT_FALSE(recording::lock_held());
}

// Six threads change their own bits of one axis's WR2 and extended
// configuration, switching them on and off. Replaying the record, every
// written value differs from the one before only in the bits of a single
// function, and at the end every function's bits are on.
TEST_F(CallsConcurrencyTest, ConcurrentSettingsOfOneRegisterLoseNoBits) {
    struct Worker {
        std::function<void(int32_t on)> call;
        bool ext;       // writes the extended configuration, else WR2
        uint16_t bits;  // the bits it owns there
    };
    const Worker workers[] = {
        {[](int32_t on) { set_pulse_mode(0, 1, on, on, on); }, false, 0x01C0},
        {[](int32_t on) { set_limit_mode(0, 1, on, on); }, false, 0x001C},
        {[](int32_t on) { set_inpos_mode(0, 1, on, on); }, false, 0xC000},
        {[](int32_t on) { set_alarm_mode(0, 1, on, on); }, false, 0x3000},
        {[](int32_t on) { set_input_filter(0, 1, 2, on); }, true, 0x0200},
        {[](int32_t on) { set_circle_mode(0, 1, on); }, true, 0x0010},
    };
    std::vector<std::thread> threads;
    for (const Worker& w : workers) {
        threads.emplace_back([&w] {
            for (int i = 0; i < CALLS; ++i) w.call(i % 2 == 0 ? 0 : 1);  // ends on
        });
    }
    for (auto& th : threads) th.join();

    uint16_t wr2 = 0x0040, ext = 0x0001;
    size_t writes = 0;
    for (const Access& a : card_accesses()) {
        if (!a.write || (a.offset != WR2.offset && a.offset != WR6.offset)) continue;
        const bool is_ext = a.offset == WR6.offset;
        uint16_t& model = is_ext ? ext : wr2;
        const auto diff = static_cast<uint16_t>(model ^ a.value);
        bool one_owner = diff == 0;
        for (const Worker& w : workers) {
            if (w.ext == is_ext && (diff & ~w.bits) == 0) one_owner = true;
        }
        ASSERT_TRUE(one_owner) << "write " << writes << " changed 0x" << std::hex << diff;
        model = static_cast<uint16_t>(a.value);
        ++writes;
    }
    EXPECT_EQ(writes, 6u * CALLS);
    EXPECT_EQ(wr2, 0xF1DC);
    EXPECT_EQ(ext, 0x0211);
    EXPECT_EQ(g_state.cards[0].axis[0].wr2, 0xF1DC);
    EXPECT_EQ(g_state.cards[0].axis[0].ext_lo, 0x0211);
    EXPECT_EQ(g_state.cards[0].limit_logic[0].plus, 1);
}

}  // namespace
}  // namespace kmc::test
