// The call frame's validation, for every exported function that validates:
// an invalid card or axis returns the function's invalid result at once,
// with no port touched, no lock taken, no shadow changed and no result
// written.
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>

#include "support/trace.h"

namespace kmc::test {
namespace {

// card_unlocked: checks the card only and never takes the lock.
enum class Checks { card, card_axis, card_unlocked };

// One exported function under test: how to call it, what it validates and what it returns when it
// refuses. Both the refusal tests and the acceptance test run the same rows, so the fixed
// arguments in a call have to be ones the function accepts.
struct Row {
    const char* name;
    // Decides whether invalid axes are tried on the row, and whether an accepted call must enter
    // the lock or must leave it alone.
    Checks checks;
    // The digital I/O rows use -1 here and the others 1, so one shared constant would not do.
    int32_t invalid;
    // Calls the function with the card and axis under test (axis ignored by
    // card-only functions) and the result pointer, when it has one.
    std::function<int32_t(int32_t card, int32_t axis, int32_t* out)> call;
};

// Builds a Row from a bare function name: #name becomes the string that is later matched against
// the header's list, and the call becomes a lambda without captures, so card, axis and out reach
// it only as parameters. The casts to void keep rows that ignore a parameter free of
// unused-parameter warnings.
#define ROW(name, checks, invalid, ...)                                          \
    Row {                                                                        \
#name, Checks::checks, invalid, [](int32_t card, int32_t axis, int32_t* out) { \
        (void)card; (void)axis; (void)out; return __VA_ARGS__; } \
    }

// The table is built at the first call and shared by the tests. A row's kind follows what the
// function checks, not what it takes: manual_disable is passed the axis but is marked card, so no
// invalid axis is tried on it.
const std::vector<Row>& rows() {
    // axis % 4 + 1 names the next axis in the ring 1, 2, 3, 4: axis 4 gives 1, and applied again
    // gives 2. For the invalid axes 0 and 5 it gives 1 and 2, so there the axis under test is the
    // only bad one; for -1 it gives 0, which is invalid as well. The form axis == 1 ? 2 : 1 yields
    // a valid axis that differs from the one under test.
    static const std::vector<Row> table = {
        // ---- mode settings, input filters
        ROW(set_stop0_mode, card_axis, 1, set_stop0_mode(card, axis, 1, 1)),
        ROW(set_stop1_mode, card_axis, 1, set_stop1_mode(card, axis, 1, 1)),
        ROW(set_stop2_mode, card_axis, 1, set_stop2_mode(card, axis, 1, 1)),
        ROW(set_pulse_mode, card_axis, 1, set_pulse_mode(card, axis, 1, 1, 1)),
        ROW(set_limit_mode, card_axis, 1, set_limit_mode(card, axis, 1, 1)),
        ROW(set_softlimit_mode1, card_axis, 1, set_softlimit_mode1(card, axis, 1)),
        ROW(set_softlimit_mode2, card_axis, 1, set_softlimit_mode2(card, axis, 1)),
        ROW(set_softlimit_mode3, card_axis, 1, set_softlimit_mode3(card, axis, 1)),
        ROW(set_inpos_mode, card_axis, 1, set_inpos_mode(card, axis, 1, 1)),
        ROW(set_alarm_mode, card_axis, 1, set_alarm_mode(card, axis, 1, 1)),
        ROW(set_actualcount_mode, card_axis, 1, set_actualcount_mode(card, axis, 1, 1, 2)),
        ROW(set_ad_mode, card_axis, 1, set_ad_mode(card, axis, 1)),
        ROW(set_dec1_mode, card_axis, 1, set_dec1_mode(card, axis, 1)),
        ROW(set_dec2_mode, card_axis, 1, set_dec2_mode(card, axis, 1)),
        ROW(set_circle_mode, card_axis, 1, set_circle_mode(card, axis, 1)),
        ROW(set_input_filter, card_axis, 1, set_input_filter(card, axis, 4, 1)),
        ROW(set_filter_time, card_axis, 1, set_filter_time(card, axis, 8)),
        // ---- parameters, soft limits
        ROW(set_range, card_axis, 1, set_range(card, axis, 100000)),
        ROW(set_acac, card_axis, 1, set_acac(card, axis, 1000)),
        ROW(set_acc, card_axis, 1, set_acc(card, axis, 1000)),
        ROW(set_dec, card_axis, 1, set_dec(card, axis, 1000)),
        ROW(set_startv, card_axis, 1, set_startv(card, axis, 100)),
        ROW(set_speed, card_axis, 1, set_speed(card, axis, 1000)),
        ROW(set_command_pos, card_axis, 1, set_command_pos(card, axis, -1)),
        ROW(set_actual_pos, card_axis, 1, set_actual_pos(card, axis, -1)),
        ROW(set_comp1, card_axis, 1, set_comp1(card, axis, 5000)),
        ROW(set_comp2, card_axis, 1, set_comp2(card, axis, -5000)),
        ROW(set_dec_pos, card_axis, 1, set_dec_pos(card, axis, 0)),
        ROW(disable_soft_limit, card_axis, 1, disable_soft_limit(card, axis)),
        ROW(enable_soft_limit, card_axis, 1, enable_soft_limit(card, axis, 1)),
        ROW(set_soft_limit, card_axis, 1, set_soft_limit(card, axis, 5000, -5000)),
        // ---- readback
        ROW(get_command_pos, card_axis, 1, get_command_pos(card, axis, out)),
        ROW(get_actual_pos, card_axis, 1, get_actual_pos(card, axis, out)),
        ROW(get_speed, card_axis, 1, get_speed(card, axis, out)),
        ROW(get_ad, card_axis, 1, get_ad(card, axis, out)),
        ROW(get_status, card_axis, 1, get_status(card, axis, out)),
        ROW(get_stopdata, card_axis, 1, get_stopdata(card, axis, out)),
        ROW(get_inp_status, card, 1, get_inp_status(card, out)),
        ROW(get_inp_status2, card, 1, get_inp_status2(card, out)),
        // ---- drives and stops
        ROW(pmove, card_axis, 1, pmove(card, axis, INT_MIN)),
        ROW(continue_move, card_axis, 1, continue_move(card, axis, 1)),
        ROW(dec_stop, card_axis, 1, dec_stop(card, axis)),
        ROW(sudden_stop, card_axis, 1, sudden_stop(card, axis)),
        ROW(stop_axis, card_axis, 1, stop_axis(card, axis, 1)),
        ROW(stop_all, card, 1, stop_all(card, 1)),
        // ---- interpolation, stepping, manual mode, speed profiles
        // (a group's other axes are valid and distinct for axis 1..4)
        ROW(inp_move2, card_axis, 1, inp_move2(card, axis, axis % 4 + 1, 1, 1)),
        ROW(inp_move3, card_axis, 1,
            inp_move3(card, axis, axis % 4 + 1, (axis % 4 + 1) % 4 + 1, 1, 1, 1)),
        ROW(inp_cw_arc, card_axis, 1, inp_cw_arc(card, axis, axis % 4 + 1, 0, 0, 5, 5)),
        ROW(inp_ccw_arc, card_axis, 1, inp_ccw_arc(card, axis % 4 + 1, axis, 0, 0, 5, 5)),
        ROW(set_vector_speed, card, 1, set_vector_speed(card, 0)),
        ROW(inp_dec_enable, card, 1, inp_dec_enable(card)),
        ROW(inp_dec_disable, card, 1, inp_dec_disable(card)),
        ROW(inp_step_command2, card_axis, 1, inp_step_command2(card, axis % 4 + 1, axis, 1, 0)),
        ROW(inp_step_command3, card_axis, 1,
            inp_step_command3(card, axis % 4 + 1, (axis % 4 + 1) % 4 + 1, axis, 0, 0, 1)),
        ROW(inp_step_signal2, card_axis, 1, inp_step_signal2(card, axis, axis % 4 + 1, 0, 1)),
        ROW(inp_step_signal3, card_axis, 1,
            inp_step_signal3(card, (axis % 4 + 1) % 4 + 1, axis, axis % 4 + 1, 1, 0, 0)),
        ROW(inp_step_move, card, 1, inp_step_move(card)),
        ROW(inp_step_stop, card_axis, 1, inp_step_stop(card, axis)),
        ROW(manual_pmove, card_axis, 1, manual_pmove(card, axis, 100)),
        ROW(manual_continue, card_axis, 1, manual_continue(card, axis)),
        ROW(manual_disable, card, 1, manual_disable(card, axis)),
        ROW(set_symmetry_speed, card_axis, 1, set_symmetry_speed(card, axis, 1, 100, 0.1, 1, 0)),
        ROW(set_unsymmetry_speed, card_axis, 1,
            set_unsymmetry_speed(card, axis, 1, 100, 0.1, 0.2, 1, 0)),
        // ---- triggered actions, latch, homing
        ROW(set_in_move1, card_axis, 1, set_in_move1(card, axis, axis == 1 ? 2 : 1, 5, 6, 0, 1)),
        ROW(set_in_move2, card_axis, 1, set_in_move2(card, axis, 1, 2, 0, 5, 6, 1, 0)),
        ROW(set_in_move3, card_axis, 1, set_in_move3(card, axis, 1, 2, 3, 0, 5, 6, 7, 0, 0)),
        ROW(set_in_stop1, card_axis, 1, set_in_stop1(card, axis, axis == 1 ? 2 : 1, 0, 0)),
        ROW(set_in_stop2, card_axis, 1, set_in_stop2(card, axis, 1, 2, 1, 1)),
        ROW(set_in_stop3, card_axis, 1, set_in_stop3(card, axis, 0, 0)),
        ROW(set_comp_pmove1, card_axis, 1,
            set_comp_pmove1(card, axis, axis == 1 ? 2 : 1, 9, 5, 0, 0)),
        ROW(set_comp_pmove2, card_axis, 1, set_comp_pmove2(card, axis, 1, 2, 9, 5, 6, 1, 1)),
        ROW(set_comp_pmove3, card_axis, 1, set_comp_pmove3(card, axis, 1, 2, 3, 9, 5, 6, 7, 0, 1)),
        ROW(set_comp_stop1, card_axis, 1,
            set_comp_stop1(card, axis, axis == 1 ? 2 : 1, 9, 0, 0, 0)),
        ROW(set_comp_stop2, card_axis, 1, set_comp_stop2(card, axis, 1, 2, 9, 1, 0, 1)),
        ROW(set_comp_stop3, card_axis, 1, set_comp_stop3(card, axis, 9, 1, 1, 0)),
        ROW(set_lock_position, card_axis, 1, set_lock_position(card, axis, 1, 0)),
        ROW(get_lock_position, card_axis, 1, get_lock_position(card, axis, out)),
        ROW(get_lock_status, card_axis, 1, get_lock_status(card, axis, out)),
        ROW(set_home_mode, card_axis, 1,
            set_home_mode(card, axis, 0x10, 1, -1, -1, 0, 0, 0, 0, 0, 1, 500)),
        ROW(home, card_axis, 1, home(card, axis)),
        ROW(get_home_status, card_axis, 1, get_home_status(card, axis, out, out)),
        ROW(get_home_error, card_axis, 1, get_home_error(card, axis, out)),
        ROW(clear_home_error, card_axis, 1, clear_home_error(card, axis)),
        // ---- digital I/O
        ROW(read_bit, card, -1, read_bit(card, 34)),
        ROW(write_bit, card, -1, write_bit(card, 31, 0)),
        ROW(get_out, card_unlocked, -1, get_out(card, 30)),
    };
    return table;
}

// Preset in the result variable before a call. A refused call must leave it there, so a stored
// zero or error code shows up as a change.
constexpr int32_t SENTINEL = 0x5A5A5A5A;

// The library's shadows and output record, byte for byte.
struct Shadows {
    // The cards come first and vector_mode directly behind them. Both sizes are taken from g_state
    // itself, so a field added to a card is covered without a change here.
    unsigned char bytes[sizeof g_state.cards + sizeof g_state.vector_mode];
    int32_t out_bits[MAX_CARDS][OUTPUT_BITS];
    // Takes the snapshot when constructed. Nothing locks g_state meanwhile, so no other thread may
    // be calling the library.
    Shadows() {
        std::memcpy(bytes, g_state.cards, sizeof g_state.cards);
        std::memcpy(bytes + sizeof g_state.cards, &g_state.vector_mode, sizeof g_state.vector_mode);
        // Copied element by element, so each value is read through its own type and converted to
        // int32_t; a memcpy would need the two element types to have the same layout.
        for (int32_t c = 0; c < MAX_CARDS; ++c) {
            for (int32_t b = 0; b < OUTPUT_BITS; ++b) out_bits[c][b] = g_state.out_bits[c][b];
        }
    }
    // Compares raw bytes, padding included. That works because both snapshots are copies of the
    // same memory, which keeps its bytes as long as nobody writes to it.
    bool operator==(const Shadows& o) const {
        return std::memcmp(bytes, o.bytes, sizeof bytes) == 0 &&
               std::memcmp(out_bits, o.out_bits, sizeof out_bits) == 0;
    }
};

// Makes one call that must be refused and checks that it left no trace. The port recording must be
// empty on entry, because whatever take() returns after the call is blamed on this row.
void expect_refused(const Row& row, int32_t card, int32_t axis) {
    // The lock count is compared with its value before the call, so entries made by the setup do
    // not matter.
    const uint64_t entries = recording::lock_entries();
    const Shadows before;
    int32_t out = SENTINEL;
    EXPECT_EQ(row.call(card, axis, &out), row.invalid)
        << row.name << "(card " << card << ", axis " << axis << ")";
    // Holds trivially for rows without a result pointer. get_home_status gets the same pointer for
    // both of its results, so a write through either one is caught.
    EXPECT_EQ(out, SENTINEL) << row.name << ": result written";
    EXPECT_TRUE(recording::take().empty()) << row.name << ": port touched";
    // An unchanged count rules out a lock that was taken and released again within the call, which
    // looking at lock_held() alone would miss.
    EXPECT_EQ(recording::lock_entries(), entries) << row.name << ": lock taken";
    EXPECT_FALSE(recording::lock_held()) << row.name;
    // The temporary takes a second snapshot after the call, to compare with the one taken before
    // it.
    EXPECT_TRUE(Shadows() == before) << row.name << ": shadow changed";
}

// Adds nothing to CardTest but a suite name of its own for these tests.
class ValidationTest : public CardTest {};

// Every function of kmc2615.h (the list written from the header) has a row,
// but those whose card and axis the call frame does not check: the
// initialisation and information functions, the port primitives, which take
// no card, and the speed-profile moves, composites whose inner calls check.
TEST(ValidationRows, EveryFunctionOfTheHeaderHasARowOrIsNamedHere) {
    // An entry here is an explicit exemption. The checks below reject one that also has a row or
    // that the header no longer declares, so the list cannot go stale unnoticed.
    const std::set<std::string_view> unchecked = {
        "kmc2615_initial",
        "kmc2615_end",
        "get_address",
        "get_lib_vision",
        "GetPortVal",
        "SetPortVal",
        "symmetry_relative_move",
        "symmetry_absolute_move",
        "unsymmetry_relative_move",
        "unsymmetry_absolute_move",
        "symmetry_relative_line2",
        "symmetry_absolute_line2",
        "unsymmetry_relative_line2",
        "unsymmetry_absolute_line2",
        "symmetry_relative_line3",
        "symmetry_absolute_line3",
        "unsymmetry_relative_line3",
        "unsymmetry_absolute_line3",
        "symmetry_relative_arc",
        "symmetry_absolute_arc",
        "unsymmetry_relative_arc",
        "unsymmetry_absolute_arc",
    };
    std::set<std::string_view> rowed;
    // insert() reports false in second for a name already present, so a function with two rows
    // fails here.
    for (const Row& row : rows()) EXPECT_TRUE(rowed.insert(row.name).second) << row.name;
    std::set<std::string_view> declared;
// The included list invokes this macro once per function; only the name is used and the other
// columns are dropped. The #undef afterwards lets the list be included again with another
// definition.
#define KMC_FUNCTION(name, exported, group, family, params, letters, summary) \
    declared.insert(#name);
#include "kmc2615_functions.inc"
#undef KMC_FUNCTION
    for (std::string_view name : declared) {
        // Each count is 0 or 1, so they differ exactly when the name is in one of the two sets. A
        // new function in neither gives 0 and 0 and fails; one in both gives 1 and 1 and fails
        // too.
        EXPECT_NE(rowed.count(name), unchecked.count(name)) << name;
    }
    // The opposite direction: a misspelt or removed name in either set is not declared and is
    // reported here.
    for (std::string_view name : rowed) EXPECT_EQ(declared.count(name), 1u) << name;
    for (std::string_view name : unchecked) EXPECT_EQ(declared.count(name), 1u) << name;
}

// Card 0 and axis 1 are ordinary values that would pass with a card present, so the refusal can
// only come from no card having been found.
TEST_F(ValidationTest, BeforeAnyCardIsFoundEveryCardIsRefused) {
    recording::reset();
    // An assertion, not an expectation: if a card were found, the calls below would be accepted
    // and every row would fail for the wrong reason.
    ASSERT_EQ(kmc2615_initial(), 0);
    for (const Row& row : rows()) expect_refused(row, 0, 1);
}

// With two cards the valid numbers are 0 and 1. One argument is made invalid at a time, so each
// refusal can be traced to it.
TEST_F(ValidationTest, InvalidCardOrAxisIsRefused) {
    init_cards({0xE001, 0xD001});
    for (const Row& row : rows()) {
        // -1 and 2 lie just outside the valid cards, and the extremes would expose a check that
        // overflows or tests only one bound. Axis 1 stays valid.
        for (int32_t card : {-1, 2, 16, INT_MIN, INT_MAX}) expect_refused(row, card, 1);
        // Card-only rows are left out: with the valid card 1 they would be accepted whatever the
        // axis.
        if (row.checks == Checks::card_axis) {
            // 0 and 5 are the neighbours of the valid axes 1 to 4.
            for (int32_t axis : {0, 5, -1, INT_MIN, INT_MAX}) expect_refused(row, 1, axis);
        }
    }
}

// The counterpart of the refusal tests: card 1 and axis 4 are the highest valid values here, so a
// bound that is one too low fails. The cards are not set up again between rows, so each call runs
// on the state the earlier ones left.
TEST_F(ValidationTest, SecondCardOfTwoIsAccepted) {
    init_cards({0xE001, 0xD001});
    for (const Row& row : rows()) {
        int32_t out = SENTINEL;
        const uint64_t entries = recording::lock_entries();
        const int32_t result = row.call(1, 4, &out);
        // Without a lock entry to look for, acceptance shows only in the result, which must differ
        // from the refusal value.
        if (row.checks == Checks::card_unlocked) {
            EXPECT_NE(result, row.invalid) << row.name;
            EXPECT_EQ(recording::lock_entries(), entries) << row.name;
        } else {
            // A refused call never enters the lock, so an entry proves that validation passed,
            // whatever the function returns. More than one entry is allowed.
            EXPECT_GT(recording::lock_entries(), entries) << row.name;
        }
        // Checks that the lock is released again on the accepted path too.
        EXPECT_FALSE(recording::lock_held()) << row.name;
    }
}

}  // namespace
}  // namespace kmc::test
