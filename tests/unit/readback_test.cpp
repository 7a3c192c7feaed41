// Readback: how the data words combine, which status bits are read and in
// which order, the stop data bit map, and refusals that touch nothing.
#include <climits>

#include "support/trace.h"

namespace kmc::test {
namespace {

using Reader = std::function<int32_t(int32_t* out)>;

struct Case {
    const char* what;
    Reader read;
    Trace trace;  // with the values the card answers
    int32_t value;
};

class Readback : public CardTest {
protected:
    // The return code and the stored value are checked apart, so a reader that stores the right
    // number but reports failure still fails, and so does one that succeeds with a wrong number.
    void expect(const Case& c) {
        // A non-zero start pattern exposes a reader that returns 0 without storing anything, even
        // in the cases that expect 0.
        int32_t out = 0x5A5A5A5A;
        int32_t result = -1;
        EXPECT_TRUE(runs(c.trace, [&] { result = c.read(&out); })) << c.what;
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(out, c.value) << c.what;
    }
};

// WR0 carries the axis bit in its high byte and the counter to read in its low byte, so 0x0410
// asks for axis 3. RR7 then supplies the upper 16 bits and RR6 the lower: 0xFFFF and 0xFFFE give
// 0xFFFFFFFE, which is -2. Speed and acceleration read RR6 alone, so 0x8001 must stay 32769 and
// not turn negative.
TEST_F(Readback, CountersCombineHighWordFirst) {
    const Case cases[] = {
        {"-1",
         [](int32_t* o) { return get_command_pos(0, 3, o); },
         {WR0 << 0x0410, RR7 >> 0xFFFF, RR6 >> 0xFFFF},
         -1},
        {"INT_MIN",
         [](int32_t* o) { return get_command_pos(0, 3, o); },
         {WR0 << 0x0410, RR7 >> 0x8000, RR6 >> 0x0000},
         INT_MIN},
        {"low word not sign-extended",
         [](int32_t* o) { return get_command_pos(0, 1, o); },
         {WR0 << 0x0110, RR7 >> 0x0000, RR6 >> 0x8000},
         32768},
        {"actual 65536",
         [](int32_t* o) { return get_actual_pos(0, 2, o); },
         {WR0 << 0x0211, RR7 >> 0x0001, RR6 >> 0x0000},
         65536},
        {"actual -2",
         [](int32_t* o) { return get_actual_pos(0, 4, o); },
         {WR0 << 0x0811, RR7 >> 0xFFFF, RR6 >> 0xFFFE},
         -2},
        {"speed is 16 bits, unsigned",
         [](int32_t* o) { return get_speed(0, 2, o); },
         {WR0 << 0x0212, RR6 >> 0xFFFF},
         65535},
        {"acceleration",
         [](int32_t* o) { return get_ad(0, 4, o); },
         {WR0 << 0x0813, RR6 >> 0x8001},
         0x8001},
    };
    for (const Case& c : cases) expect(c);
}

// Bit (axis - 1) of RR0 decides whether the axis drives. For axis 2, 0x0002 has that bit set, so
// RR1 is selected and its low byte returned: 0x1234 gives 0x34. For axis 3, 0xFFFB has just bit 2
// clear, which proves that the other bits are ignored.
TEST_F(Readback, StatusReadsRr1OnlyWhileTheAxisDrives) {
    const Case cases[] = {
        {"axis 1 idle",
         [](int32_t* o) { return get_status(0, 1, o); },
         {RR0 >> 0x0002},
         KMC_STATUS_IDLE},
        {"axis 2 driving",
         [](int32_t* o) { return get_status(0, 2, o); },
         {RR0 >> 0x0002, WR0 << 0x020F, RR1 >> 0x1234},
         0x34},
        {"axis 3 idle, every other bit set",
         [](int32_t* o) { return get_status(0, 3, o); },
         {RR0 >> 0xFFFB},
         KMC_STATUS_IDLE},
        {"axis 4 driving, low byte 0",
         [](int32_t* o) { return get_status(0, 4, o); },
         {RR0 >> 0x0008, WR0 << 0x080F, RR1 >> 0xFF00},
         0},
        {"interpolation bit 8",
         [](int32_t* o) { return get_inp_status(0, o); },
         {RR0 >> 0x0100},
         KMC_INP_BUSY},
        {"interpolation bit 8 clear",
         [](int32_t* o) { return get_inp_status(0, o); },
         {RR0 >> 0x0200},
         KMC_INP_IDLE},
        {"interpolation bit 9",
         [](int32_t* o) { return get_inp_status2(0, o); },
         {RR0 >> 0x0200},
         KMC_INP_BUSY},
        {"interpolation bit 9 clear",
         [](int32_t* o) { return get_inp_status2(0, o); },
         {RR0 >> 0xFDFF},
         KMC_INP_IDLE},
        {"both bits, first", [](int32_t* o) { return get_inp_status(0, o); }, {RR0 >> 0x0300}, 1},
        {"both bits, second", [](int32_t* o) { return get_inp_status2(0, o); }, {RR0 >> 0x0300}, 1},
    };
    for (const Case& c : cases) expect(c);
}

// Every single bit of RR1 and RR2, and all of them at once.
TEST_F(Readback, StopDataMapsEightBits) {
    // Result bit for RR1 bit 0..15 and RR2 bit 0..15.
    constexpr int32_t RR1_MAP[16] = {0,    0,    0,    0, 0,    0,    0,    0,
                                     0x01, 0x02, 0x04, 0, 0x08, 0x10, 0x20, 0};
    // The entries left out are zero-initialised, so RR2 bits 2 to 15 are expected to add nothing.
    constexpr int32_t RR2_MAP[16] = {0x40, 0x80};
    for (unsigned bit = 0; bit < 32; ++bit) {
        // One register holds the single bit and the other is zero, so a wrong result points to one
        // mapping. Bit 12 gives RR1 0x1000 and expects 0x08; bit 17 gives RR2 0x0002 and expects
        // 0x80.
        const auto rr1 = static_cast<uint16_t>(bit < 16 ? 1u << bit : 0u);
        const auto rr2 = static_cast<uint16_t>(bit >= 16 ? 1u << (bit - 16) : 0u);
        const int32_t want = bit < 16 ? RR1_MAP[bit] : RR2_MAP[bit - 16];
        expect({"single bit",
                [](int32_t* o) { return get_stopdata(0, 3, o); },
                {WR0 << 0x040F, RR1 >> rr1, RR2 >> rr2},
                want});
    }
    // The six RR1 results make 0x3F and the two RR2 results 0xC0; together they fill the byte, and
    // the unmapped bits must not spill above it.
    expect({"all bits",
            [](int32_t* o) { return get_stopdata(0, 1, o); },
            {WR0 << 0x010F, RR1 >> 0xFFFF, RR2 >> 0xFFFF},
            0xFF});
}

// A null result pointer is refused before the lock, like an invalid axis.
TEST_F(Readback, NullResultPointerIsRefused) {
    // Card 0 and axis 1 are accepted elsewhere in these tests, so the null pointer is the one
    // reason left for a refusal.
    const std::function<int32_t()> calls[] = {
        [] { return get_command_pos(0, 1, nullptr); }, [] { return get_actual_pos(0, 1, nullptr); },
        [] { return get_speed(0, 1, nullptr); },       [] { return get_ad(0, 1, nullptr); },
        [] { return get_status(0, 1, nullptr); },      [] { return get_stopdata(0, 1, nullptr); },
        [] { return get_inp_status(0, nullptr); },     [] { return get_inp_status2(0, nullptr); },
    };
    for (const auto& call : calls) {
        // The lock counter is compared with its value just before the call, because earlier calls
        // may already have raised it.
        const uint64_t entries = recording::lock_entries();
        int32_t result = -1;
        EXPECT_TRUE(runs({}, [&] { result = call(); }));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(recording::lock_entries(), entries);
    }
}

}  // namespace
}  // namespace kmc::test
