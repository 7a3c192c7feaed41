// The port primitives and the register protocol beneath every call.
#include "core/protocol.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

using recording::Access;

class PortTest : public ::testing::Test {
protected:
    // Starts each test from a reset recording, so its expectations cover its own accesses only.
    void SetUp() override { recording::reset(); }
};

TEST_F(PortTest, ReadsExtendByWidth) {
    struct Case {
        uint8_t size;
        uint32_t port_value;
        uint32_t stored;
        uint8_t width;
    };
    // A byte is sign-extended (0xF0 is stored as 0xFFFFFFF0), but a word is zero-extended (0xFFF0
    // stays 0x0000FFF0). Any other size shown here, 0, 3 and 0xFF included, is a 32-bit read.
    const Case cases[] = {
        {1, 0xF0, 0xFFFFFFF0, 1},          {1, 0x7F, 0x0000007F, 1},
        {2, 0xFFF0, 0x0000FFF0, 2},        {4, 0x89ABCDEF, 0x89ABCDEF, 4},
        {0, 0x89ABCDEF, 0x89ABCDEF, 4},    {3, 0x12345678, 0x12345678, 4},
        {0xFF, 0x12345678, 0x12345678, 4},
    };
    for (const Case& c : cases) {
        recording::queue_read(0x300, c.port_value);
        uint32_t value = 0;
        EXPECT_EQ(GetPortVal(0x300, &value, c.size), 1);
        EXPECT_EQ(value, c.stored) << "size " << int{c.size};
        EXPECT_EQ(recording::take(), (std::vector<Access>{{0x300, c.port_value, c.width, false}}));
    }
}

TEST_F(PortTest, ReadWithNowhereToStoreMakesNoAccess) {
    // The missing target is refused with 0 before the port is touched, whatever the width.
    for (uint8_t size : {1, 2, 4, 0}) {
        EXPECT_EQ(GetPortVal(0x300, nullptr, size), 0) << "size " << int{size};
    }
    EXPECT_TRUE(recording::take().empty());
}

TEST_F(PortTest, WritesTruncateByWidth) {
    struct Case {
        uint8_t size;
        uint32_t value;
        uint32_t written;
        uint8_t width;
    };
    // Low bits are kept: 0x12345678 goes out as 0x78 or 0x5678. Sizes 0 and 3 are written as 32
    // bits.
    const Case cases[] = {{1, 0x12345678, 0x78, 1},
                          {2, 0x12345678, 0x5678, 2},
                          {4, 0x12345678, 0x12345678, 4},
                          {3, 0x12345678, 0x12345678, 4},
                          {0, 0x12345678, 0x12345678, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetPortVal(0x301, c.value, c.size), 1);
        EXPECT_EQ(recording::take(), (std::vector<Access>{{0x301, c.written, c.width, true}}));
    }
}

TEST_F(PortTest, ProtocolSequences) {
    const CardIo io(0xB000);
    const Axis axis3(3);
    io.select_axis(Axis(4));
    io.select_axis(ALL_AXES);
    io.write_data(-2);
    io.command_with_data(axis3, CMD_RANGE, 8000000);
    io.write_data(100000);
    io.issue_command(NO_AXIS, CMD_LINE2);
    // Data goes out low word first, and before its command: 8000000 is 0x7A1200, so WR6 gets
    // 0x1200, WR7 gets 0x007A, and only then WR0 the command. Axis 3 is bit 2 of the high byte,
    // hence 0x0400, and NO_AXIS leaves that byte zero.
    EXPECT_TRUE(
        same_trace({WR0 << 0x080F, WR0 << 0x0F0F, WR6 << 0xFFFE, WR7 << 0xFFFF, WR6 << 0x1200,
                    WR7 << 0x007A, WR0 << 0x0400, WR6 << 0x86A0, WR7 << 0x0001, WR0 << 0x0030},
                   recording::take(), {0xB000}));
}

TEST_F(PortTest, ReadDataCombinesHighThenLow) {
    struct Case {
        uint16_t high, low;
        int32_t value;
    };
    const Case cases[] = {{0xFFFF, 0xFFFE, -2},
                          {0x0001, 0x0000, 65536},
                          {0xFFFF, 0xFFFF, -1},
                          {0x8000, 0x0000, INT32_MIN},
                          {0x0000, 0x8000, 32768}};
    const CardIo io(0xB000);
    for (const Case& c : cases) {
        // Queued high word first, the order in which read_data reads. The last row shows that a
        // low word of 0x8000 is not sign-extended.
        recording::queue_read(0xB00E, c.high);
        recording::queue_read(0xB00C, c.low);
        EXPECT_EQ(io.read_data(Axis(3), CMD_READ_COMMAND_POS), c.value);
        EXPECT_TRUE(
            same_trace({WR0 << 0x0410, RR7 >> c.high, RR6 >> c.low}, recording::take(), {0xB000}));
    }
    recording::queue_read(0xB00C, 0xFFFF);
    // One register read only, and the result is 65535, not -1.
    EXPECT_EQ(io.read_data16(Axis(1), CMD_READ_SPEED), 0xFFFF);
    EXPECT_TRUE(same_trace({WR0 << 0x0112, RR6 >> 0xFFFF}, recording::take(), {0xB000}));
}

}  // namespace
}  // namespace kmc::test
