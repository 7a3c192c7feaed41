// The card's command table: what each code of a command word does, for the
// card as a whole or for every axis the word names. A code the table does
// not list does nothing.
#include <array>
#include <cmath>

#include "core/card_facts.h"
#include "sim/commands.h"

#include "sim/compare.h"
#include "sim/counters.h"
#include "sim/drives.h"
#include "sim/path_control.h"

namespace kmc::sim {
namespace {

constexpr uint16_t AXIS_BITS = 0x0F00;
constexpr uint16_t READ_MAX = 0xFFFF;

uint16_t rounded_unit(double value, double unit) {
    const double q = std::round(std::fabs(value) / unit);
    return q < READ_MAX ? static_cast<uint16_t>(q) : READ_MAX;
}

// One row of the table. `whole` runs once for the word, `axis` for each
// axis it names; `changes` is false for the codes that change nothing but
// the addressing and the data read registers.
struct Command {
    uint8_t code;
    bool changes;
    void (*whole)(CardState&, uint8_t code, double t);
    void (*axis)(CardState&, Unit&, uint8_t code, double t);
};

uint32_t read_value(const CardState& card, const Unit& u, uint8_t code, double t) {
    switch (code) {
    case CMD_READ_COMMAND_POS:
        return static_cast<uint32_t>(position(card, u, Counter::command, t));
    case CMD_READ_ACTUAL_POS:
        return static_cast<uint32_t>(position(card, u, Counter::actual, t));
    case CMD_READ_SPEED:
    case CMD_READ_AD: {
        // A path's speed is in steps at the multiplier of its lead axis.
        const Unit& m = speed_unit(card, u);
        const Kinematics k = kinematics(card, u, t);
        return code == CMD_READ_SPEED ? rounded_unit(k.v, multiplier(m.reg.range))
                                      : rounded_unit(k.a, ACC_UNIT * multiplier(m.reg.range));
    }
    case CMD_READ_LOCK_POS:
        return static_cast<uint32_t>(card.sync.latch_position(u.index + 1));
    default:
        return 0;
    }
}

void load_counter(CardState& card, Unit& u, uint8_t code, double t) {
    const Counter counter = code == CMD_COMMAND_POS ? Counter::command : Counter::actual;
    load(card, u, counter, t, static_cast<int32_t>(card.window.data()));
    update(card, u, t);
    check_compare(card, u, t);
}

void latch_read(CardState& card, uint8_t code, double t) {
    const Unit* u = addressed(card);
    if (u == nullptr) return;
    const uint32_t v = read_value(card, *u, code, t);
    card.window.rr6 = static_cast<uint16_t>(v & 0xFFFFu);
    card.window.rr7 = static_cast<uint16_t>(v >> 16);
}

void path_command(CardState& card, uint8_t code, double t) {
    start_path(card, code, t);
}

const Command* command_of(uint8_t word_code) {
    using U = Unit;
    using C = CardState;
    static constexpr Command TABLE[] = {
        // Parameters.
        {CMD_RANGE, true, nullptr,
         [](C& c, U& u, uint8_t, double) { u.reg.range = static_cast<int32_t>(c.window.data()); }},
        {CMD_ACAC, true, nullptr, [](C& c, U& u, uint8_t, double) { u.reg.acac = c.window.wr6; }},
        {CMD_ACC, true, nullptr, [](C& c, U& u, uint8_t, double) { u.reg.acc = c.window.wr6; }},
        {CMD_DEC, true, nullptr, [](C& c, U& u, uint8_t, double) { u.reg.dec = c.window.wr6; }},
        {CMD_STARTV, true, nullptr,
         [](C& c, U& u, uint8_t, double) { u.reg.start = c.window.wr6; }},
        {CMD_SPEED, true, nullptr, [](C& c, U& u, uint8_t, double) { u.reg.speed = c.window.wr6; }},
        {CMD_PULSES, true, nullptr,
         [](C& c, U& u, uint8_t, double) { u.reg.pulses = c.window.data(); }},
        {CMD_DEC_POS, true, nullptr,
         [](C& c, U& u, uint8_t, double) { u.reg.dec_pos = c.window.data(); }},
        {CMD_CENTER, true, nullptr,
         [](C& c, U& u, uint8_t, double) { u.reg.center = static_cast<int32_t>(c.window.data()); }},
        // Counters and compare registers: the compared position may change.
        {CMD_COMMAND_POS, true, nullptr, &load_counter},
        {CMD_ACTUAL_POS, true, nullptr, &load_counter},
        {CMD_COMP1, true, nullptr,
         [](C& c, U& u, uint8_t, double t) {
             u.reg.comp1 = static_cast<int32_t>(c.window.data());
             update(c, u, t);
             check_compare(c, u, t);
         }},
        {CMD_COMP2, true, nullptr,
         [](C& c, U& u, uint8_t, double t) {
             u.reg.comp2 = static_cast<int32_t>(c.window.data());
             update(c, u, t);
             check_compare(c, u, t);
         }},
        // Addressing and reads: the value is latched now, of the lowest
        // axis named.
        {CMD_SELECT, false, nullptr, nullptr},
        {CMD_READ_COMMAND_POS, false, &latch_read, nullptr},
        {CMD_READ_ACTUAL_POS, false, &latch_read, nullptr},
        {CMD_READ_SPEED, false, &latch_read, nullptr},
        {CMD_READ_AD, false, &latch_read, nullptr},
        {CMD_READ_LOCK_POS, false, &latch_read, nullptr},
        // Drives and stops.
        {CMD_PMOVE_PLUS, true, nullptr,
         [](C& c, U& u, uint8_t, double t) { start(c, u, true, +1, t); }},
        {CMD_PMOVE_MINUS, true, nullptr,
         [](C& c, U& u, uint8_t, double t) { start(c, u, true, -1, t); }},
        {CMD_CONTINUE_PLUS, true, nullptr,
         [](C& c, U& u, uint8_t, double t) { start(c, u, false, +1, t); }},
        {CMD_CONTINUE_MINUS, true, nullptr,
         [](C& c, U& u, uint8_t, double t) { start(c, u, false, -1, t); }},
        {CMD_CLEAR_HOME_ERROR, true, nullptr,
         [](C&, U& u, uint8_t, double) {
             u.home.seq.clear_error();
             u.home.error = false;
             u.home.limit = false;
         }},
        {CMD_DEC_STOP, true, nullptr,
         [](C& c, U& u, uint8_t, double t) { stop(c, u, RR1_END_COMMAND, false, t); }},
        {CMD_SUDDEN_STOP, true, nullptr,
         [](C& c, U& u, uint8_t, double t) { stop(c, u, RR1_END_COMMAND, true, t); }},
        // Interpolation.
        {CMD_LINE2, true, &path_command, nullptr},
        {CMD_LINE3, true, &path_command, nullptr},
        {CMD_CW_ARC, true, &path_command, nullptr},
        {CMD_CCW_ARC, true, &path_command, nullptr},
        {CMD_STEP, true,
         [](C& c, uint8_t, double t) {
             if (c.path.on && c.path.run.stepped() && !c.path.by_signal) path_step(c, t);
         },
         nullptr},
        {CMD_INP_DEC_ENABLE, false, [](C& c, uint8_t, double) { c.window.inp_dec = true; },
         nullptr},
        {CMD_INP_DEC_DISABLE, false, [](C& c, uint8_t, double) { c.window.inp_dec = false; },
         nullptr},
        // Extended configuration, homing, triggers.
        {CMD_EXT_CONFIG, true, nullptr,
         [](C& c, U& u, uint8_t, double t) {
             u.reg.ext = c.window.data();
             for (int in = 0; in < INPUTS; ++in) refilter(c, u, static_cast<Input>(in), t);
         }},
        {CMD_HOME_CONFIG, true, nullptr,
         [](C& c, U& u, uint8_t, double) { u.reg.home_config = c.window.wr6; }},
        {CMD_HOME, true, nullptr, [](C& c, U& u, uint8_t, double t) { home_start(c, u, t); }},
        {CMD_SYNC_CONFIG, true, nullptr,
         [](C& c, U& u, uint8_t, double t) {
             c.sync.load(u.index + 1, c.window.data());
             plan_compare(c, u, t);
         }},
        {CMD_READ_SYNC_STATUS, false, nullptr, nullptr},
    };
    // Row of each code, plus one; 0 for a code not in the table.
    static constexpr auto ROW = [] {
        std::array<uint8_t, WR0_CODE_MASK + 1> row{};
        for (size_t i = 0; i < std::size(TABLE); ++i)
            row[TABLE[i].code] = static_cast<uint8_t>(i + 1);
        return row;
    }();
    const uint8_t r = ROW[word_code & WR0_CODE_MASK];
    return r == 0 ? nullptr : &TABLE[r - 1];
}

}  // namespace

// Carries out a command word other than the reset word; false when it
// changed nothing but the addressing and the data read registers.
bool command(CardState& card, uint16_t word, double t) {
    // Bit 7 and bits 12-15 are 0 in every command word; a word that sets
    // them, like a code the table does not list, does nothing.
    if ((word & ~(WR0_CODE_MASK | AXIS_BITS)) != 0) return false;
    const auto code = static_cast<uint8_t>(word & WR0_CODE_MASK);
    const Command* c = command_of(code);
    if (c == nullptr) return false;
    card.window.addressed = static_cast<uint16_t>((word & AXIS_BITS) >> WR0_AXIS_SHIFT);
    if (c->whole != nullptr) c->whole(card, code, t);
    if (c->axis != nullptr) {
        for (Unit& u : card.units) {
            if (bit(card.window.addressed, 1u << u.index)) c->axis(card, u, code, t);
        }
    }
    return c->changes;
}

}  // namespace kmc::sim
