// Reading positions, speeds and status back from the card. The value goes
// through the result pointer with card_lock still held; a null pointer is
// refused like an invalid argument, before anything is touched.
#include "core/frame.h"
#include "kmc2615.h"

namespace kmc {
namespace {

// A counter read: the read command, then RR7 and RR6 (wide) or RR6 alone.
struct Counter {
    Cmd code;
    bool wide;
};

constexpr Counter COMMAND_POS{CMD_READ_COMMAND_POS, true};
constexpr Counter ACTUAL_POS{CMD_READ_ACTUAL_POS, true};
constexpr Counter SPEED{CMD_READ_SPEED, false};
constexpr Counter AD{CMD_READ_AD, false};

int32_t read_counter(const Counter& r, int32_t card, int32_t axis, int32_t* out) {
    return axis_call(card, axis, out != nullptr, [&](LockedCard& c, Axis a) {
        *out = r.wide ? c.io.read_data(a, r.code) : int32_t{c.io.read_data16(a, r.code)};
        return RESULT_OK;
    });
}

// The stop data byte: where each of its bits comes from. RR1 bit 11 has no
// place in it.
struct StopDataBit {
    bool from_rr2;
    uint16_t source;
    uint8_t result;
};

constexpr StopDataBit STOP_DATA[] = {
    {false, RR1_END_STOP0, KMC_STOPDATA_STOP0},
    {false, RR1_END_STOP1, KMC_STOPDATA_STOP1},
    {false, RR1_END_STOP2, KMC_STOPDATA_STOP2},
    {false, RR1_END_LMT_PLUS, KMC_STOPDATA_LMT_PLUS},
    {false, RR1_END_LMT_MINUS, KMC_STOPDATA_LMT_MINUS},
    {false, RR1_END_ALARM, KMC_STOPDATA_ALARM},
    {true, RR2_SLMT_PLUS, KMC_STOPDATA_SLMT_PLUS},
    {true, RR2_SLMT_MINUS, KMC_STOPDATA_SLMT_MINUS},
};

// get_status delivers RR1's low byte as it is: the public names are its bits.
static_assert(RR1_COMP1 == KMC_STATUS_COMP1 && RR1_COMP2 == KMC_STATUS_COMP2 &&
              RR1_ACCELERATING == KMC_STATUS_ACCEL && RR1_CONSTANT == KMC_STATUS_CONSTANT &&
              RR1_DECELERATING == KMC_STATUS_DECEL && RR1_ACC_RISING == KMC_STATUS_ACC_RISING &&
              RR1_ACC_CONSTANT == KMC_STATUS_ACC_CONSTANT &&
              RR1_ACC_FALLING == KMC_STATUS_ACC_FALLING);

int32_t read_inp_status(int32_t card, int32_t* status, uint16_t bit) {
    return card_call(card, status != nullptr, RESULT_INVALID, [&](LockedCard& c) {
        *status = (c.io.read(RR0) & bit) != 0 ? 1 : 0;
        return RESULT_OK;
    });
}

}  // namespace
}  // namespace kmc

using namespace kmc;

extern "C" int32_t KMC_API get_command_pos(int32_t card, int32_t axis, int32_t* pos) {
    return read_counter(COMMAND_POS, card, axis, pos);
}

extern "C" int32_t KMC_API get_actual_pos(int32_t card, int32_t axis, int32_t* pos) {
    return read_counter(ACTUAL_POS, card, axis, pos);
}

extern "C" int32_t KMC_API get_speed(int32_t card, int32_t axis, int32_t* speed) {
    return read_counter(SPEED, card, axis, speed);
}

extern "C" int32_t KMC_API get_ad(int32_t card, int32_t axis, int32_t* ad) {
    return read_counter(AD, card, axis, ad);
}

// Only a driving axis gets its RR1 read: an idle one reads 0 from RR0 alone.
extern "C" int32_t KMC_API get_status(int32_t card, int32_t axis, int32_t* status) {
    return axis_call(card, axis, status != nullptr, [&](LockedCard& c, Axis a) {
        const uint16_t main = c.io.read(RR0);
        if ((main & (1u << (RR0_DRIVE_SHIFT + static_cast<unsigned>(a.index())))) == 0) {
            *status = 0;
            return RESULT_OK;
        }
        c.io.select_axis(a);
        *status = c.io.read(RR1) & RR1_STATUS_BYTE;
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API get_stopdata(int32_t card, int32_t axis, int32_t* stopdata) {
    return axis_call(card, axis, stopdata != nullptr, [&](LockedCard& c, Axis a) {
        c.io.select_axis(a);
        const uint16_t rr1 = c.io.read(RR1);
        const uint16_t rr2 = c.io.read(RR2);
        int32_t byte = 0;
        for (const StopDataBit& b : STOP_DATA) {
            if (((b.from_rr2 ? rr2 : rr1) & b.source) != 0) byte |= b.result;
        }
        *stopdata = byte;
        return RESULT_OK;
    });
}

extern "C" int32_t KMC_API get_inp_status(int32_t card, int32_t* status) {
    return read_inp_status(card, status, RR0_INP_BUSY);
}

extern "C" int32_t KMC_API get_inp_status2(int32_t card, int32_t* status) {
    return read_inp_status(card, status, RR0_INP_STEP_WAIT);
}
