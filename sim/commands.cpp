// The card's command table: what each code of a command word does, for the
// card as a whole or for every axis the word names. A code the table does
// not list does nothing.
#include <array>
#include <cmath>

#include "core/card_facts.h"
#include "sim/card.h"

namespace kmc::sim {
namespace {

constexpr uint16_t AXIS_BITS = 0x0F00;
constexpr uint16_t READ_MAX = 0xFFFF;

uint16_t rounded_unit(double value, double unit) {
    const double q = std::round(std::fabs(value) / unit);
    return q < READ_MAX ? static_cast<uint16_t>(q) : READ_MAX;
}

}  // namespace

// One row of the table. `card` runs once for the word, `axis` for each axis
// it names; `changes` is false for the codes that change nothing but the
// addressing and the data read registers.
struct Card::Command {
    uint8_t code;
    bool changes;
    void (*card)(Card&, uint8_t code, double t);
    void (*axis)(Card&, Unit&, uint8_t code, double t);
};

const Card::Command* Card::command_of(uint8_t word_code) {
    using U = Unit;
    static constexpr Command TABLE[] = {
        // Parameters.
        {CMD_RANGE, true, nullptr,
         [](Card& c, U& u, uint8_t, double) { u.range = static_cast<int32_t>(c.data()); }},
        {CMD_ACAC, true, nullptr, [](Card& c, U& u, uint8_t, double) { u.acac = c.wr6_; }},
        {CMD_ACC, true, nullptr, [](Card& c, U& u, uint8_t, double) { u.acc = c.wr6_; }},
        {CMD_DEC, true, nullptr, [](Card& c, U& u, uint8_t, double) { u.dec = c.wr6_; }},
        {CMD_STARTV, true, nullptr, [](Card& c, U& u, uint8_t, double) { u.start = c.wr6_; }},
        {CMD_SPEED, true, nullptr, [](Card& c, U& u, uint8_t, double) { u.speed = c.wr6_; }},
        {CMD_PULSES, true, nullptr, [](Card& c, U& u, uint8_t, double) { u.pulses = c.data(); }},
        {CMD_DEC_POS, true, nullptr, [](Card& c, U& u, uint8_t, double) { u.dec_pos = c.data(); }},
        {CMD_CENTER, true, nullptr,
         [](Card& c, U& u, uint8_t, double) { u.center = static_cast<int32_t>(c.data()); }},
        // Counters and compare registers: the compared position may change.
        {CMD_COMMAND_POS, true, nullptr, &Card::load_counter},
        {CMD_ACTUAL_POS, true, nullptr, &Card::load_counter},
        {CMD_COMP1, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) {
             u.comp1 = static_cast<int32_t>(c.data());
             c.update(u, t);
             c.check_compare(u, t);
         }},
        {CMD_COMP2, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) {
             u.comp2 = static_cast<int32_t>(c.data());
             c.update(u, t);
             c.check_compare(u, t);
         }},
        // Addressing and reads: the value is latched now, of the lowest
        // axis named.
        {CMD_SELECT, false, nullptr, nullptr},
        {CMD_READ_COMMAND_POS, false, &Card::latch_read, nullptr},
        {CMD_READ_ACTUAL_POS, false, &Card::latch_read, nullptr},
        {CMD_READ_SPEED, false, &Card::latch_read, nullptr},
        {CMD_READ_AD, false, &Card::latch_read, nullptr},
        {CMD_READ_LOCK_POS, false, &Card::latch_read, nullptr},
        // Drives and stops.
        {CMD_PMOVE_PLUS, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) { c.start(u, true, +1, t); }},
        {CMD_PMOVE_MINUS, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) { c.start(u, true, -1, t); }},
        {CMD_CONTINUE_PLUS, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) { c.start(u, false, +1, t); }},
        {CMD_CONTINUE_MINUS, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) { c.start(u, false, -1, t); }},
        {CMD_CLEAR_HOME_ERROR, true, nullptr,
         [](Card&, U& u, uint8_t, double) {
             u.homing.clear_error();
             u.home_error = false;
             u.home_limit = false;
         }},
        {CMD_DEC_STOP, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) { c.stop(u, RR1_END_COMMAND, false, t); }},
        {CMD_SUDDEN_STOP, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) { c.stop(u, RR1_END_COMMAND, true, t); }},
        // Interpolation.
        {CMD_LINE2, true, &Card::path_command, nullptr},
        {CMD_LINE3, true, &Card::path_command, nullptr},
        {CMD_CW_ARC, true, &Card::path_command, nullptr},
        {CMD_CCW_ARC, true, &Card::path_command, nullptr},
        {CMD_STEP, true,
         [](Card& c, uint8_t, double t) {
             if (c.path_.on && c.path_.run.stepped() && !c.path_.by_signal) c.path_step(t);
         },
         nullptr},
        {CMD_INP_DEC_ENABLE, false, [](Card& c, uint8_t, double) { c.inp_dec_ = true; }, nullptr},
        {CMD_INP_DEC_DISABLE, false, [](Card& c, uint8_t, double) { c.inp_dec_ = false; }, nullptr},
        // Extended configuration, homing, triggers.
        {CMD_EXT_CONFIG, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) {
             u.ext = c.data();
             for (int in = 0; in < INPUTS; ++in) c.refilter(u, static_cast<Input>(in), t);
         }},
        {CMD_HOME_CONFIG, true, nullptr,
         [](Card& c, U& u, uint8_t, double) { u.home_config = c.wr6_; }},
        {CMD_HOME, true, nullptr, [](Card& c, U& u, uint8_t, double t) { c.home_start(u, t); }},
        {CMD_SYNC_CONFIG, true, nullptr,
         [](Card& c, U& u, uint8_t, double t) {
             c.sync_.load(u.index + 1, c.data());
             c.plan_compare(u, t);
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

// Carries out a command word; false when it changed nothing but the
// addressing and the data read registers.
bool Card::command(uint16_t word, double t) {
    if (word == WR0_RESET) {
        reset();
        return true;
    }
    // Bit 7 and bits 12-15 are 0 in every command word; a word that sets
    // them, like a code the table does not list, does nothing.
    if ((word & ~(WR0_CODE_MASK | AXIS_BITS)) != 0) return false;
    const auto code = static_cast<uint8_t>(word & WR0_CODE_MASK);
    const Command* c = command_of(code);
    if (c == nullptr) return false;
    addressed_mask_ = static_cast<uint16_t>((word & AXIS_BITS) >> WR0_AXIS_SHIFT);
    if (c->card != nullptr) c->card(*this, code, t);
    if (c->axis != nullptr) {
        for (Unit& u : units_) {
            if ((addressed_mask_ & (1u << u.index)) != 0) c->axis(*this, u, code, t);
        }
    }
    return c->changes;
}

void Card::load_counter(Card& c, Unit& u, uint8_t code, double t) {
    const Counter counter = code == CMD_COMMAND_POS ? Counter::command : Counter::actual;
    c.load(u, counter, t, static_cast<int32_t>(c.data()));
    c.update(u, t);
    c.check_compare(u, t);
}

void Card::path_command(Card& c, uint8_t code, double t) {
    c.start_path(code, t);
}

void Card::latch_read(Card& c, uint8_t code, double t) {
    const Unit* u = c.addressed();
    if (u == nullptr) return;
    const uint32_t v = c.read_value(*u, code, t);
    c.rr6_ = static_cast<uint16_t>(v & 0xFFFFu);
    c.rr7_ = static_cast<uint16_t>(v >> 16);
}

uint32_t Card::read_value(const Unit& u, uint8_t code, double t) const {
    switch (code) {
    case CMD_READ_COMMAND_POS:
        return static_cast<uint32_t>(position(u, Counter::command, t));
    case CMD_READ_ACTUAL_POS:
        return static_cast<uint32_t>(position(u, Counter::actual, t));
    case CMD_READ_SPEED:
    case CMD_READ_AD: {
        // A path's speed is in steps at the multiplier of its lead axis.
        const Unit& m = u.in_path ? units_[path_lead()] : u;
        const Kinematics k = kinematics(u, t);
        return code == CMD_READ_SPEED ? rounded_unit(k.v, multiplier(m.range))
                                      : rounded_unit(k.a, ACC_UNIT * multiplier(m.range));
    }
    case CMD_READ_LOCK_POS:
        return static_cast<uint32_t>(sync_.latch_position(u.index + 1));
    default:
        return 0;
    }
}

}  // namespace kmc::sim
