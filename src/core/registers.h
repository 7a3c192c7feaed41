// The card's register window: eight 16-bit registers, a write side and a
// read side at the same offsets. Every register, command code and bit the
// library uses is named here once, in register order, each bit under its
// register; the rest of the library uses these names only.
#pragma once

#include <cstdint>

namespace kmc {

// A register of the write side or of the read side, as its offset from the
// card's base port. Distinct types keep a read from naming a write register.
struct WrReg {
    uint16_t offset;
};
struct RrReg {
    uint16_t offset;
};

// ---------------------------------------------------------------------------
// Write side
// ---------------------------------------------------------------------------

// WR0: command register. Command word: bits 0-6 code, bits 8-11 axis mask.
inline constexpr WrReg WR0{0x0};
inline constexpr uint16_t WR0_RESET = 0x8000;  // reset word, alone
inline constexpr uint16_t WR0_CODE_MASK = 0x007F;
inline constexpr unsigned WR0_AXIS_SHIFT = 8;

// WR1: mode register 1 of the addressed axis (stop inputs).
inline constexpr WrReg WR1{0x2};
inline constexpr uint16_t WR1_STOP0_LEVEL = 1u << 0;
inline constexpr uint16_t WR1_STOP0_ENABLE = 1u << 1;
inline constexpr uint16_t WR1_STOP1_LEVEL = 1u << 2;
inline constexpr uint16_t WR1_STOP1_ENABLE = 1u << 3;
inline constexpr uint16_t WR1_STOP2_LEVEL = 1u << 4;
inline constexpr uint16_t WR1_STOP2_ENABLE = 1u << 5;

// WR2: mode register 2 of the addressed axis (pulses, limits, inputs).
inline constexpr WrReg WR2{0x4};
inline constexpr uint16_t WR2_SLMT_PLUS = 1u << 0;
inline constexpr uint16_t WR2_SLMT_MINUS = 1u << 1;
inline constexpr uint16_t WR2_LMT_DEC_STOP = 1u << 2;
inline constexpr uint16_t WR2_LMT_PLUS_LEVEL = 1u << 3;
inline constexpr uint16_t WR2_LMT_MINUS_LEVEL = 1u << 4;
inline constexpr uint16_t WR2_COMP_ACTUAL = 1u << 5;
inline constexpr uint16_t WR2_PULSE_MODE = 1u << 6;
inline constexpr uint16_t WR2_PULSE_LOGIC = 1u << 7;
inline constexpr uint16_t WR2_DIR_LOGIC = 1u << 8;
inline constexpr uint16_t WR2_COUNT_REVERSE = 1u << 9;
inline constexpr uint16_t WR2_COUNT_MODE_1 = 1u << 10;
inline constexpr uint16_t WR2_COUNT_MODE_2 = 1u << 11;
inline constexpr uint16_t WR2_ALARM_LEVEL = 1u << 12;
inline constexpr uint16_t WR2_ALARM_ENABLE = 1u << 13;
inline constexpr uint16_t WR2_INPOS_LEVEL = 1u << 14;
inline constexpr uint16_t WR2_INPOS_ENABLE = 1u << 15;

// WR3: mode register 3 of the addressed axis (profile, manual mode, outputs).
inline constexpr WrReg WR3{0x6};
inline constexpr uint16_t WR3_MANUAL_DEC = 1u << 0;
inline constexpr uint16_t WR3_OWN_DEC = 1u << 1;
inline constexpr uint16_t WR3_S_CURVE = 1u << 2;
// Manual pulse-generator (MPG) operation. Written as whole constants, never merged
// with the shadow, which therefore never holds these bits.
inline constexpr uint16_t WR3_MPG_OFF = 0x0000;
inline constexpr uint16_t WR3_MPG_CONTINUOUS = 1u << 3;
inline constexpr uint16_t WR3_MPG_FIXED_PULSE = 1u << 4;
inline constexpr uint16_t WR3_OUTPUT_SHIFT = 8;  // bits 8-11: output lines
inline constexpr uint16_t WR3_OUTPUT_MASK = 0x0F00;

// WR4: general output register of the card.
inline constexpr WrReg WR4{0x8};

// WR5: interpolation mode register of the card. Bits 0-1, 2-3 and 4-5
// hold the number - 1 of the group's first, second and third axis.
inline constexpr WrReg WR5{0xA};
inline constexpr unsigned WR5_AXIS_FIELD_WIDTH = 2;
inline constexpr uint16_t WR5_CONSTANT_VECTOR = 1u << 8;  // 2 and 3 axes alike
inline constexpr uint16_t WR5_STEP_BY_SIGNAL = 1u << 11;
inline constexpr uint16_t WR5_STEP_BY_COMMAND = 1u << 12;
inline constexpr uint16_t WR5_OFF = 0x0000;

// WR6/WR7: data, low and high word.
inline constexpr WrReg WR6{0xC};
inline constexpr WrReg WR7{0xE};

// Extended configuration register (per axis, 32 bits): loaded from WR6/WR7
// by CMD_EXT_CONFIG. Low word bits:
inline constexpr uint16_t EXT_LO_DEFAULT_BIT = 1u << 0;  // set at reset, never changed
inline constexpr uint16_t EXT_LO_COUNT_INPUT = 1u << 1;
inline constexpr uint16_t EXT_LO_CIRCLE = 1u << 4;
inline constexpr uint16_t EXT_LO_FILTER_GROUP1 = 1u << 8;
inline constexpr uint16_t EXT_LO_FILTER_GROUP2 = 1u << 9;
inline constexpr uint16_t EXT_LO_FILTER_GROUP3 = 1u << 10;
inline constexpr uint16_t EXT_LO_FILTER_GROUP4 = 1u << 12;
inline constexpr unsigned EXT_LO_FILTER_TIME_SHIFT = 13;  // bits 13-15
inline constexpr uint16_t EXT_LO_FILTER_TIME_MASK = 0xE000;
// Homing set-up writes a fixed low word and the homing high word:
inline constexpr uint16_t EXT_LO_HOME = 0x5F00;
inline constexpr uint16_t EXT_HI_HOME_STEP1 = 1u << 0;      // step 1 used
inline constexpr uint16_t EXT_HI_HOME_STEP1_DIR = 1u << 1;  // step 1 direction
inline constexpr uint16_t EXT_HI_HOME_STEP2 = 1u << 2;
inline constexpr uint16_t EXT_HI_HOME_STEP2_DIR = 1u << 3;
inline constexpr uint16_t EXT_HI_HOME_STEP3 = 1u << 4;
inline constexpr uint16_t EXT_HI_HOME_STEP3_DIR = 1u << 5;
inline constexpr uint16_t EXT_HI_HOME_STEP4 = 1u << 6;
inline constexpr uint16_t EXT_HI_HOME_STEP4_DIR = 1u << 7;
inline constexpr uint16_t EXT_HI_HOME_CLEAR_POS = 1u << 8;  // clear positions at the end
inline constexpr uint16_t EXT_HI_HOME_FIXED = (1u << 11) | (1u << 14);  // always set

// Sync word (per axis, 32 bits): loaded from WR6/WR7 by CMD_SYNC_CONFIG.
// Bits 0-7 the events that fire a trigger on the axis, bits 13-15 the axes
// (one, two, three places on in the cycle 1-2-3-4-1) the trigger is passed
// on to, bits 16-31 what the axis does when a trigger reaches it.
inline constexpr uint32_t SYNC_EV_C1_0 = 1u << 0;
inline constexpr uint32_t SYNC_EV_C1_1 = 1u << 1;
inline constexpr uint32_t SYNC_EV_C2_1 = 1u << 2;
inline constexpr uint32_t SYNC_EV_C2_0 = 1u << 3;
inline constexpr uint32_t SYNC_EV_IN_1 = 1u << 6;
inline constexpr uint32_t SYNC_EV_IN_0 = 1u << 7;
inline constexpr unsigned SYNC_PASS_SHIFT = 12;  // bit 12 + places on (1..3)
inline constexpr uint32_t SYNC_PASS_1 = 1u << 13;
inline constexpr uint32_t SYNC_PASS_2 = 1u << 14;
inline constexpr uint32_t SYNC_PASS_3 = 1u << 15;
inline constexpr uint32_t SYNC_ACT_PLUS = 1u << 16;
inline constexpr uint32_t SYNC_ACT_MINUS = 1u << 17;
inline constexpr uint32_t SYNC_ACT_STOP = 1u << 21;
inline constexpr uint32_t SYNC_ACT_LATCH_0 = 1u << 22;
inline constexpr uint32_t SYNC_ACT_LATCH_1 = 1u << 23;
inline constexpr uint32_t SYNC_ACT_LATCH_SELF = 1u << 31;

// ---------------------------------------------------------------------------
// Read side
// ---------------------------------------------------------------------------

// RR0: main status of the card.
inline constexpr RrReg RR0{0x0};
inline constexpr unsigned RR0_DRIVE_SHIFT = 0;  // bit axis-1: axis driving
inline constexpr unsigned RR0_HOME_SHIFT = 4;   // bit axis+3: homing state
inline constexpr uint16_t RR0_INP_BUSY = 1u << 8;
inline constexpr uint16_t RR0_INP_STEP_WAIT = 1u << 9;

// RR1: status 1 of the addressed axis.
inline constexpr RrReg RR1{0x2};
inline constexpr uint16_t RR1_STATUS_BYTE = 0x00FF;
inline constexpr uint16_t RR1_COMP1 = 1u << 0;  // compared position >= COMP1
inline constexpr uint16_t RR1_COMP2 = 1u << 1;  // compared position < COMP2
inline constexpr uint16_t RR1_ACCELERATING = 1u << 2;
inline constexpr uint16_t RR1_CONSTANT = 1u << 3;
inline constexpr uint16_t RR1_DECELERATING = 1u << 4;
inline constexpr uint16_t RR1_ACC_RISING = 1u << 5;  // S-curve: acceleration magnitude
inline constexpr uint16_t RR1_ACC_CONSTANT = 1u << 6;
inline constexpr uint16_t RR1_ACC_FALLING = 1u << 7;
inline constexpr uint16_t RR1_END_STOP0 = 1u << 8;
inline constexpr uint16_t RR1_END_STOP1 = 1u << 9;
inline constexpr uint16_t RR1_END_STOP2 = 1u << 10;
inline constexpr uint16_t RR1_END_COMMAND = 1u << 11;
inline constexpr uint16_t RR1_END_LMT_PLUS = 1u << 12;
inline constexpr uint16_t RR1_END_LMT_MINUS = 1u << 13;
inline constexpr uint16_t RR1_END_ALARM = 1u << 14;
inline constexpr uint16_t RR1_END_EMG = 1u << 15;

// RR2: status 2 of the addressed axis.
inline constexpr RrReg RR2{0x4};
inline constexpr uint16_t RR2_SLMT_PLUS = 1u << 0;
inline constexpr uint16_t RR2_SLMT_MINUS = 1u << 1;
inline constexpr uint16_t RR2_LMT_MINUS = 1u << 2;  // raw level of the limit inputs
inline constexpr uint16_t RR2_LMT_PLUS = 1u << 3;
inline constexpr uint16_t RR2_ALARM = 1u << 4;
inline constexpr uint16_t RR2_EMG = 1u << 5;  // 1 = emergency input released
inline constexpr uint16_t RR2_INPOS = 1u << 6;
inline constexpr uint16_t RR2_HOME_LIMIT_ERROR = 1u << 7;  // homing ended on a limit

// RR3: trigger and latch status of the addressed axis.
inline constexpr RrReg RR3{0x6};
inline constexpr uint16_t RR3_LATCHED = 1u << 9;

// RR4/RR5: card-wide input registers, one byte per axis: RR4 bits 0-7
// axis 1, bits 8-15 axis 2; RR5 bits 0-7 axis 3, bits 8-15 axis 4.
inline constexpr RrReg RR4{0x8};
inline constexpr RrReg RR5{0xA};
inline constexpr unsigned RR45_AXIS_BYTE_SHIFT = 8;  // second axis of the register
inline constexpr uint16_t IN_STOP0 = 1u << 0;        // bits of an axis byte
inline constexpr uint16_t IN_STOP1 = 1u << 1;
inline constexpr uint16_t IN_STOP2 = 1u << 2;
inline constexpr uint16_t IN_IN3 = 1u << 3;
inline constexpr uint16_t IN_IN4 = 1u << 4;
inline constexpr uint16_t IN_IN5 = 1u << 5;
inline constexpr uint16_t IN_IN6 = 1u << 6;
inline constexpr uint16_t IN_TRIG = 1u << 7;

// RR6/RR7: data, low and high word.
inline constexpr RrReg RR6{0xC};
inline constexpr RrReg RR7{0xE};

// ---------------------------------------------------------------------------
// Command codes (WR0 bits 0-6)
// ---------------------------------------------------------------------------

enum Cmd : uint8_t {
    CMD_RANGE = 0x00,
    CMD_ACAC = 0x01,
    CMD_ACC = 0x02,
    CMD_DEC = 0x03,
    CMD_STARTV = 0x04,
    CMD_SPEED = 0x05,
    CMD_PULSES = 0x06,
    CMD_DEC_POS = 0x07,
    CMD_CENTER = 0x08,
    CMD_COMMAND_POS = 0x09,
    CMD_ACTUAL_POS = 0x0A,
    CMD_COMP1 = 0x0B,
    CMD_COMP2 = 0x0C,
    CMD_SELECT = 0x0F,
    CMD_READ_COMMAND_POS = 0x10,
    CMD_READ_ACTUAL_POS = 0x11,
    CMD_READ_SPEED = 0x12,
    CMD_READ_AD = 0x13,
    CMD_READ_LOCK_POS = 0x14,
    CMD_PMOVE_PLUS = 0x20,
    CMD_PMOVE_MINUS = 0x21,
    CMD_CONTINUE_PLUS = 0x22,
    CMD_CONTINUE_MINUS = 0x23,
    CMD_CLEAR_HOME_ERROR = 0x25,
    CMD_DEC_STOP = 0x26,
    CMD_SUDDEN_STOP = 0x27,
    CMD_LINE2 = 0x30,
    CMD_LINE3 = 0x31,
    CMD_CW_ARC = 0x32,
    CMD_CCW_ARC = 0x33,
    CMD_STEP = 0x3A,
    CMD_INP_DEC_ENABLE = 0x3B,
    CMD_INP_DEC_DISABLE = 0x3C,
    CMD_EXT_CONFIG = 0x60,
    CMD_HOME_CONFIG = 0x61,
    CMD_HOME = 0x62,
    CMD_SYNC_CONFIG = 0x64,
    CMD_READ_SYNC_STATUS = 0x65,
};

// ---------------------------------------------------------------------------
// PCI identity and configuration mechanism
// ---------------------------------------------------------------------------

inline constexpr uint16_t PCI_CONFIG_ADDRESS = 0xCF8;
inline constexpr uint16_t PCI_CONFIG_DATA = 0xCFC;
inline constexpr uint32_t PCI_CONFIG_ENABLE = 0x80000000u;
inline constexpr uint8_t PCI_REG_ID = 0x00;
inline constexpr uint8_t PCI_REG_BAR3 = 0x1C;
inline constexpr uint32_t PCI_BAR_IO_SPACE = 0x1u;
inline constexpr uint32_t PCI_BAR_IO_MASK = 0xFFFFFFFCu;
inline constexpr uint32_t KMC2615_PCI_ID = 0x261510B5u;  // device << 16 | vendor
// The highest port of the x86 I/O space: an I/O base above it cannot be
// reached with 16-bit port numbers.
inline constexpr uint32_t IO_PORT_MAX = 0xFFFFu;

}  // namespace kmc
