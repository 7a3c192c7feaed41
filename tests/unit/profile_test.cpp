// Speed-profile moves. Each composite is checked against its inner calls:
// the calls it must make are recorded one by one on a fresh card and
// concatenated, and the composite, run on another fresh card, must make
// exactly those accesses. That checks the calls, their order and their
// arguments (and takes as many locks as they do, none more).
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "motion/profile.h"
#include "support/trace.h"

namespace kmc::test {
namespace {

using Call = std::function<void()>;

// NaN compares false with every number, so a floor written as a plain less-than test would let it
// through; the time tests below rule that out.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Stands for one position read of an absolute move on card 0. The value is dropped because only
// the register accesses are compared. The axis is captured by value, since the call runs after
// this function has returned.
Call pos_read(int32_t axis) {
    return [axis] {
        int32_t pos = 0;
        get_command_pos(0, axis, &pos);
    };
}

// One scenario: the composite under test, and the single calls whose accesses, joined in list
// order, it has to reproduce. A call missing from inner is a claim that the composite does not
// make it.
struct Case {
    const char* name;
    std::vector<int32_t> positions;  // command positions the card answers, in read order
    std::function<int32_t()> composite;
    std::vector<Call> inner;
};

class ProfileTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        // The mode lives in global state, so it is put back to 0 before both passes of check();
        // otherwise one pass could start in a different mode from the other.
        g_state.vector_mode = 0;
    }

    void answer_positions(const std::vector<int32_t>& positions) {
        for (int32_t p : positions) {
            // The unsigned copy makes the shift below bring in zeros: -77 is 0xFFFFFFB3 and is
            // answered as 0xFFFF and 0xFFB3.
            const auto u = static_cast<uint32_t>(p);
            // High word through RR7 first, then low word through RR6, the order in which a
            // position is read.
            recording::queue_read(static_cast<uint16_t>(base(0) + RR7.offset), u >> 16);
            recording::queue_read(static_cast<uint16_t>(base(0) + RR6.offset), u & 0xFFFFu);
        }
    }

    void check(const Case& c) {
        SCOPED_TRACE(c.name);
        // A test runs many cases through here, so the card is prepared again for each one instead
        // of relying on the single SetUp the framework makes per test.
        SetUp();
        answer_positions(c.positions);
        Trace expected;
        // Each call is recorded separately and appended, so the order of the list is the order of
        // the expected accesses.
        for (const Call& call : c.inner) expected = expected + record(call);
        // Read before the second SetUp. The comparison at the end subtracts nothing, so it relies
        // on both passes starting from the same count.
        const uint64_t inner_locks = recording::lock_entries();

        SetUp();
        // Starts at -1 so that the 0 expected below can only come from the composite.
        int32_t result = -1;
        EXPECT_TRUE(runs(expected, [&] { result = c.composite(); }));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(recording::lock_entries(), inner_locks);
    }
};

TEST_F(ProfileTest, SymmetricMove) {
    // The rate is (speed - startv) / time / 125, so 1000 in 0.1 s gives 80. A profile is written
    // in a fixed order: modes, start speed, speed, acceleration, acac, then the drive. When startv
    // is not below speed, modes and rates are left out and both speeds are set to speed. An
    // absolute move reads its position first and drives the difference, 2000 - 5000 = -3000; a
    // difference of 0 is still driven.
    const Case cases[] = {
        {"symmetry_relative_move(0, 1, 10000, 100, 1100, 0.1, 50, 0)",
         {},
         [] { return symmetry_relative_move(0, 1, 10000, 100, 1100, 0.1, 50, 0); },
         {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 0); },
          [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, 100); },
          [] { set_speed(0, 1, 1100); }, [] { set_acc(0, 1, 80); }, [] { set_acac(0, 1, 50); },
          [] { pmove(0, 1, 10000); }}},
        {"any non-zero ad_mode is 1, acac passed unchanged, division first: 150 / 0.1 gives 12",
         {},
         [] { return symmetry_relative_move(0, 3, -20, 50, 200, 0.1, 70000, -3); },
         {[] { set_ad_mode(0, 3, 1); }, [] { set_dec1_mode(0, 3, 0); },
          [] { set_dec2_mode(0, 3, 0); }, [] { set_startv(0, 3, 50); },
          [] { set_speed(0, 3, 200); }, [] { set_acc(0, 3, 12); }, [] { set_acac(0, 3, 70000); },
          [] { pmove(0, 3, -20); }}},
        {"startv = speed: both speeds, then the drive",
         {},
         [] { return symmetry_relative_move(0, 2, 300, 500, 500, 0.1, 50, 1); },
         {[] { set_startv(0, 2, 500); }, [] { set_speed(0, 2, 500); }, [] { pmove(0, 2, 300); }}},
        {"startv > speed",
         {},
         [] { return unsymmetry_relative_move(0, 4, 1, 800, 500, 0.1, 0.2, 50, 1); },
         {[] { set_startv(0, 4, 500); }, [] { set_speed(0, 4, 500); }, [] { pmove(0, 4, 1); }}},
        {"absolute: target below the position",
         {5000},
         [] { return symmetry_absolute_move(0, 2, 2000, 1, 1001, 1.0, 1, 0); },
         {pos_read(2), [] { set_ad_mode(0, 2, 0); }, [] { set_dec1_mode(0, 2, 0); },
          [] { set_dec2_mode(0, 2, 0); }, [] { set_startv(0, 2, 1); },
          [] { set_speed(0, 2, 1001); }, [] { set_acc(0, 2, 8); }, [] { set_acac(0, 2, 1); },
          [] { pmove(0, 2, -3000); }}},
        {"absolute: target at the position",
         {-77},
         [] { return symmetry_absolute_move(0, 1, -77, 9, 9, 1.0, 1, 0); },
         {pos_read(1), [] { set_startv(0, 1, 9); }, [] { set_speed(0, 1, 9); },
          [] { pmove(0, 1, 0); }}},
    };
    for (const Case& c : cases) check(c);
}

TEST_F(ProfileTest, AsymmetricMoveAndSettingOnly) {
    // An asymmetric profile differs in two places: set_dec1_mode gets 1, and set_dec comes between
    // set_acc and set_acac. Over 0.1 s and 0.2 s a difference of 1000 gives 80 and 40. A target of
    // INT_MAX from position -1 wraps to INT_MIN instead of being refused. In the
    // set_symmetry_speed case, 124 / 1.0 / 125 is below 1 and is passed on as 0.
    const Case cases[] = {
        {"unsymmetry_relative_move, d = 1000, 0.1 s and 0.2 s",
         {},
         [] { return unsymmetry_relative_move(0, 1, 5, 100, 1100, 0.1, 0.2, 7, 0); },
         {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 1); },
          [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, 100); },
          [] { set_speed(0, 1, 1100); }, [] { set_acc(0, 1, 80); }, [] { set_dec(0, 1, 40); },
          [] { set_acac(0, 1, 7); }, [] { pmove(0, 1, 5); }}},
        {"unsymmetry_absolute_move, target - position wraps to -2147483648",
         {-1},
         [] { return unsymmetry_absolute_move(0, 3, INT_MAX, 0, 1000, 0.5, 0.25, 2, 1); },
         {pos_read(3), [] { set_ad_mode(0, 3, 1); }, [] { set_dec1_mode(0, 3, 1); },
          [] { set_dec2_mode(0, 3, 0); }, [] { set_startv(0, 3, 0); },
          [] { set_speed(0, 3, 1000); }, [] { set_acc(0, 3, 16); }, [] { set_dec(0, 3, 32); },
          [] { set_acac(0, 3, 2); }, [] { pmove(0, 3, INT_MIN); }}},
        {"set_unsymmetry_speed(0, 2, 0, 1000, 0.1, 0.2, 0, 1): no motion",
         {},
         [] { return set_unsymmetry_speed(0, 2, 0, 1000, 0.1, 0.2, 0, 1); },
         {[] { set_ad_mode(0, 2, 1); }, [] { set_dec1_mode(0, 2, 1); },
          [] { set_dec2_mode(0, 2, 0); }, [] { set_startv(0, 2, 0); },
          [] { set_speed(0, 2, 1000); }, [] { set_acc(0, 2, 80); }, [] { set_dec(0, 2, 40); },
          [] { set_acac(0, 2, 0); }}},
        {"set_symmetry_speed: no motion, no interpolation deceleration call",
         {},
         [] { return set_symmetry_speed(0, 4, 10, 134, 1.0, 3, 0); },
         {[] { set_ad_mode(0, 4, 0); }, [] { set_dec1_mode(0, 4, 0); },
          [] { set_dec2_mode(0, 4, 0); }, [] { set_startv(0, 4, 10); },
          [] { set_speed(0, 4, 134); }, [] { set_acc(0, 4, 0); }, [] { set_acac(0, 4, 3); }}},
        {"set_symmetry_speed, startv >= speed",
         {},
         [] { return set_symmetry_speed(0, 1, 10, -5, 1.0, 3, 0); },
         {[] { set_startv(0, 1, -5); }, [] { set_speed(0, 1, -5); }}},
    };
    for (const Case& c : cases) check(c);
}

// A profile of a time at or below 0.001 s (or NaN) uses 0.001 s: d = 500
// gives 4000 for the acceleration and, separately, the deceleration.
TEST_F(ProfileTest, TimeFloor) {
    // Covers both zeros, a negative time, the floor itself, a time below it, NaN and minus
    // infinity; the expected accesses are the same for each.
    for (double t : {0.0, -0.0, -1.0, 0.001, 0.0005, NaN, -INF}) {
        SCOPED_TRACE(testing::Message() << "time " << t);
        // 500 / 0.001 / 125 = 4000. Without the floor, a time of zero would divide by zero and a
        // negative one would turn the rate negative.
        check({"acceleration time",
               {},
               [t] { return symmetry_relative_move(0, 1, 9, 500, 1000, t, 1, 0); },
               {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 0); },
                [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, 500); },
                [] { set_speed(0, 1, 1000); }, [] { set_acc(0, 1, 4000); },
                [] { set_acac(0, 1, 1); }, [] { pmove(0, 1, 9); }}});
        // Only the deceleration time is varied here. The acceleration keeps its 0.25 s and gives
        // 500 / 0.25 / 125 = 16, so flooring one time must not touch the other.
        check({"deceleration time",
               {},
               [t] { return set_unsymmetry_speed(0, 2, 500, 1000, 0.25, t, 1, 0); },
               {[] { set_ad_mode(0, 2, 0); }, [] { set_dec1_mode(0, 2, 1); },
                [] { set_dec2_mode(0, 2, 0); }, [] { set_startv(0, 2, 500); },
                [] { set_speed(0, 2, 1000); }, [] { set_acc(0, 2, 16); },
                [] { set_dec(0, 2, 4000); }, [] { set_acac(0, 2, 1); }}});
    }
}

TEST_F(ProfileTest, Lines) {
    // The profile goes to the lowest axis number of the group, while the position reads and the
    // move keep the order of the arguments. Between the profile and the move comes one
    // interpolation deceleration call. The asymmetric cases enable it at 0.0011 s and disable it
    // at 0.001 s or NaN. When startv is not below speed that call is left out, even with a
    // deceleration time of 0.0001 s. Differences wrap in 32 bits: INT_MIN - 1 gives INT_MAX, and
    // INT_MAX + 3 gives INT_MIN + 2.
    const Case cases[] = {
        {"symmetric line: the lower axis gets the profile, the axes keep argument order",
         {},
         [] { return symmetry_relative_line2(0, 3, 1, 100, -100, 100, 1100, 0.1, 5, 0); },
         {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 0); },
          [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, 100); },
          [] { set_speed(0, 1, 1100); }, [] { set_acc(0, 1, 80); }, [] { set_acac(0, 1, 5); },
          [] { inp_dec_enable(0); }, [] { inp_move2(0, 3, 1, 100, -100); }}},
        {"symmetric line, startv >= speed: no interpolation deceleration call",
         {},
         [] { return symmetry_relative_line2(0, 2, 4, 1, 2, 800, 500, 0.1, 5, 0); },
         {[] { set_startv(0, 2, 500); }, [] { set_speed(0, 2, 500); },
          [] { inp_move2(0, 2, 4, 1, 2); }}},
        {"asymmetric line, deceleration time 0.0011: enabled",
         {},
         [] { return unsymmetry_relative_line2(0, 1, 2, 1, 1, 0, 1000, 0.1, 0.0011, 5, 0); },
         {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 1); },
          [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, 0); },
          [] { set_speed(0, 1, 1000); }, [] { set_acc(0, 1, 80); }, [] { set_dec(0, 1, 7272); },
          [] { set_acac(0, 1, 5); }, [] { inp_dec_enable(0); }, [] { inp_move2(0, 1, 2, 1, 1); }}},
        {"asymmetric line, startv >= speed: no interpolation deceleration call",
         {},
         [] { return unsymmetry_relative_line2(0, 1, 2, 1, 1, 7, 7, 0.1, 0.0001, 5, 0); },
         {[] { set_startv(0, 1, 7); }, [] { set_speed(0, 1, 7); },
          [] { inp_move2(0, 1, 2, 1, 1); }}},
        {"absolute lines read every axis in argument order",
         {1000, -1000},
         [] { return symmetry_absolute_line2(0, 4, 2, 0, 0, 1, 2, 1.0, 5, 1); },
         {pos_read(4), pos_read(2), [] { set_ad_mode(0, 2, 1); }, [] { set_dec1_mode(0, 2, 0); },
          [] { set_dec2_mode(0, 2, 0); }, [] { set_startv(0, 2, 1); }, [] { set_speed(0, 2, 2); },
          [] { set_acc(0, 2, 0); }, [] { set_acac(0, 2, 5); }, [] { inp_dec_enable(0); },
          [] { inp_move2(0, 4, 2, -1000, 1000); }}},
        {"asymmetric absolute line",
         {10, 20},
         [] { return unsymmetry_absolute_line2(0, 2, 3, 15, 25, 9, 8, 0.5, 0.001, 5, 0); },
         {pos_read(2), pos_read(3), [] { set_startv(0, 2, 8); }, [] { set_speed(0, 2, 8); },
          [] { inp_move2(0, 2, 3, 5, 5); }}},
        {"asymmetric absolute line with a profile and the deceleration time at the floor",
         {10, 20},
         [] { return unsymmetry_absolute_line2(0, 2, 3, 15, 25, 0, 1000, 0.1, 0.001, 5, 0); },
         {pos_read(2), pos_read(3), [] { set_ad_mode(0, 2, 0); }, [] { set_dec1_mode(0, 2, 1); },
          [] { set_dec2_mode(0, 2, 0); }, [] { set_startv(0, 2, 0); },
          [] { set_speed(0, 2, 1000); }, [] { set_acc(0, 2, 80); }, [] { set_dec(0, 2, 8000); },
          [] { set_acac(0, 2, 5); }, [] { inp_dec_disable(0); }, [] { inp_move2(0, 2, 3, 5, 5); }}},
        {"three axes: the lowest gets the profile",
         {},
         [] { return symmetry_relative_line3(0, 4, 3, 2, 1, 2, 3, 1, 8000, 0.5, 9, 0); },
         {[] { set_ad_mode(0, 2, 0); }, [] { set_dec1_mode(0, 2, 0); },
          [] { set_dec2_mode(0, 2, 0); }, [] { set_startv(0, 2, 1); },
          [] { set_speed(0, 2, 8000); }, [] { set_acc(0, 2, 127); }, [] { set_acac(0, 2, 9); },
          [] { inp_dec_enable(0); }, [] { inp_move3(0, 4, 3, 2, 1, 2, 3); }}},
        {"three axes absolute, end - position wraps",
         {1, 2, -3},
         [] { return symmetry_absolute_line3(0, 4, 1, 3, INT_MIN, 2, INT_MAX, 0, 125, 1.0, 9, 0); },
         {pos_read(4), pos_read(1), pos_read(3), [] { set_ad_mode(0, 1, 0); },
          [] { set_dec1_mode(0, 1, 0); }, [] { set_dec2_mode(0, 1, 0); },
          [] { set_startv(0, 1, 0); }, [] { set_speed(0, 1, 125); }, [] { set_acc(0, 1, 1); },
          [] { set_acac(0, 1, 9); }, [] { inp_dec_enable(0); },
          [] { inp_move3(0, 4, 1, 3, INT_MAX, 0, INT_MIN + 2); }}},
        {"three axes asymmetric, deceleration time NaN: disabled",
         {},
         [] { return unsymmetry_relative_line3(0, 3, 4, 2, 5, 6, 7, 0, 1000, 0.1, NaN, 1, 0); },
         {[] { set_ad_mode(0, 2, 0); }, [] { set_dec1_mode(0, 2, 1); },
          [] { set_dec2_mode(0, 2, 0); }, [] { set_startv(0, 2, 0); },
          [] { set_speed(0, 2, 1000); }, [] { set_acc(0, 2, 80); }, [] { set_dec(0, 2, 8000); },
          [] { set_acac(0, 2, 1); }, [] { inp_dec_disable(0); },
          [] { inp_move3(0, 3, 4, 2, 5, 6, 7); }}},
        {"three axes asymmetric absolute",
         {100, 200, 300},
         [] { return unsymmetry_absolute_line3(0, 1, 2, 3, 0, 0, 0, 0, 1000, 0.2, 0.1, 1, 1); },
         {pos_read(1), pos_read(2), pos_read(3), [] { set_ad_mode(0, 1, 1); },
          [] { set_dec1_mode(0, 1, 1); }, [] { set_dec2_mode(0, 1, 0); },
          [] { set_startv(0, 1, 0); }, [] { set_speed(0, 1, 1000); }, [] { set_acc(0, 1, 40); },
          [] { set_dec(0, 1, 80); }, [] { set_acac(0, 1, 1); }, [] { inp_dec_enable(0); },
          [] { inp_move3(0, 1, 2, 3, -100, -200, -300); }}},
        {"relative line to where it stands: the profile is applied, nothing starts",
         {},
         [] { return symmetry_relative_line2(0, 1, 2, 0, 0, 0, 1000, 0.1, 1, 0); },
         {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 0); },
          [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, 0); },
          [] { set_speed(0, 1, 1000); }, [] { set_acc(0, 1, 80); }, [] { set_acac(0, 1, 1); },
          [] { inp_dec_enable(0); }}},
        {"speed - startv wraps to -1",
         {},
         [] { return symmetry_relative_line2(0, 1, 2, 5, 5, INT_MIN, INT_MAX, 0.1, 1, 0); },
         {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 0); },
          [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, INT_MIN); },
          [] { set_speed(0, 1, INT_MAX); }, [] { set_acc(0, 1, 0); }, [] { set_acac(0, 1, 1); },
          [] { inp_dec_enable(0); }, [] { inp_move2(0, 1, 2, 5, 5); }}},
    };
    // A relative line with zero distance on both axes still writes its profile and the
    // deceleration call but makes no move call. That is unlike a single-axis move, where a
    // distance of 0 is driven.
    for (const Case& c : cases) check(c);
}

TEST_F(ProfileTest, Arcs) {
    // Axis 1 at 5000, axis 2 at -200.
    const auto absolute_arc = [](int32_t direction) {
        // The returned callable keeps its own copy of the direction, because it runs in check(),
        // after the outer lambda has returned.
        return [direction] {
            // From (5000, -200), the end (6000, 800) becomes the offset (1000, 1000) and the
            // centre (5000, 300) becomes (0, 500). The expected arcs below use these offsets.
            return unsymmetry_absolute_arc(0, 1, 2, 6000, 800, 5000, 300, direction, 0, 1000, 0.1,
                                           0.2, 4, 0);
        };
    };
    // The direction must not affect anything before the arc call, so the three absolute cases
    // share this list. The positions are read before the profile is written.
    const std::vector<Call> absolute_profile = {
        pos_read(1),
        pos_read(2),
        [] { set_ad_mode(0, 1, 0); },
        [] { set_dec1_mode(0, 1, 1); },
        [] { set_dec2_mode(0, 1, 0); },
        [] { set_startv(0, 1, 0); },
        [] { set_speed(0, 1, 1000); },
        [] { set_acc(0, 1, 80); },
        [] { set_dec(0, 1, 40); },
        [] { set_acac(0, 1, 4); },
        [] { inp_dec_enable(0); },
    };
    // The list is taken by value, so absolute_profile stays unchanged for the next case and only
    // the copy gets the arc call.
    const auto with = [](std::vector<Call> calls, Call last) {
        calls.push_back(std::move(last));
        return calls;
    };
    // Direction 0 is clockwise, and the other values tried, 1, -1 and 7, are counter-clockwise. As
    // with lines, the lower axis gets the profile while the arc keeps the argument order: with
    // axes 4 and 3 the profile goes to 3. Unlike a line, an arc whose end offset is (0, 0) is
    // still commanded. A deceleration time of 0 is floored for the rate, 1000 / 0.001 / 125 =
    // 8000, and disables interpolation deceleration.
    const Case cases[] = {
        {"absolute arc, direction 0: clockwise",
         {5000, -200},
         absolute_arc(0),
         with(absolute_profile, [] { inp_cw_arc(0, 1, 2, 1000, 1000, 0, 500); })},
        {"absolute arc, direction 1: counter-clockwise",
         {5000, -200},
         absolute_arc(1),
         with(absolute_profile, [] { inp_ccw_arc(0, 1, 2, 1000, 1000, 0, 500); })},
        {"absolute arc, direction -1: counter-clockwise",
         {5000, -200},
         absolute_arc(-1),
         with(absolute_profile, [] { inp_ccw_arc(0, 1, 2, 1000, 1000, 0, 500); })},
        {"relative symmetric arc, the lower axis second",
         {},
         [] { return symmetry_relative_arc(0, 4, 3, 0, 0, -50, 0, 0, 10, 1010, 1.0, 2, 0); },
         {[] { set_ad_mode(0, 3, 0); }, [] { set_dec1_mode(0, 3, 0); },
          [] { set_dec2_mode(0, 3, 0); }, [] { set_startv(0, 3, 10); },
          [] { set_speed(0, 3, 1010); }, [] { set_acc(0, 3, 8); }, [] { set_acac(0, 3, 2); },
          [] { inp_dec_enable(0); }, [] { inp_cw_arc(0, 4, 3, 0, 0, -50, 0); }}},
        {"absolute symmetric arc, startv >= speed",
         {100, 200},
         [] { return symmetry_absolute_arc(0, 2, 1, 100, 200, 150, 250, 7, 5, 5, 1.0, 2, 0); },
         {pos_read(2), pos_read(1), [] { set_startv(0, 1, 5); }, [] { set_speed(0, 1, 5); },
          [] { inp_ccw_arc(0, 2, 1, 0, 0, 50, 50); }}},
        {"relative asymmetric arc, deceleration time 0: disabled",
         {},
         [] { return unsymmetry_relative_arc(0, 1, 3, 10, 10, 5, 5, 0, 0, 1000, 0.1, 0.0, 2, 0); },
         {[] { set_ad_mode(0, 1, 0); }, [] { set_dec1_mode(0, 1, 1); },
          [] { set_dec2_mode(0, 1, 0); }, [] { set_startv(0, 1, 0); },
          [] { set_speed(0, 1, 1000); }, [] { set_acc(0, 1, 80); }, [] { set_dec(0, 1, 8000); },
          [] { set_acac(0, 1, 2); }, [] { inp_dec_disable(0); },
          [] { inp_cw_arc(0, 1, 3, 10, 10, 5, 5); }}},
    };
    for (const Case& c : cases) check(c);
}

// A move whose drive call would refuse its card, an axis or its group
// returns 1 and calls nothing: no profile, no position read, no lock. The
// setting-only functions refuse an invalid card or axis the same way.
TEST_F(ProfileTest, InvalidMoveCallsNothing) {
    // The axes field tells the loops below how many entries of the axis array the move reads. The
    // array has room for three, and shorter moves ignore the rest.
    struct Mover {
        const char* name;
        int32_t axes;
        std::function<int32_t(int32_t card, const int32_t* a)> call;
    };
    // The targets are non-zero and the start speed is below the speed, so with a valid card and
    // valid axes each entry has a full profile and a motion to carry out. That way, silence can
    // only come from the refusal.
    const Mover movers[] = {
        {"symmetry_relative_move", 1,
         [](int32_t c, const int32_t* a) {
             return symmetry_relative_move(c, a[0], 10, 1, 1000, 0.1, 1, 0);
         }},
        {"symmetry_absolute_move", 1,
         [](int32_t c, const int32_t* a) {
             return symmetry_absolute_move(c, a[0], 10, 1, 1000, 0.1, 1, 0);
         }},
        {"unsymmetry_relative_move", 1,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_relative_move(c, a[0], 10, 1, 1000, 0.1, 0.2, 1, 0);
         }},
        {"unsymmetry_absolute_move", 1,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_absolute_move(c, a[0], 10, 1, 1000, 0.1, 0.2, 1, 0);
         }},
        {"symmetry_relative_line2", 2,
         [](int32_t c, const int32_t* a) {
             return symmetry_relative_line2(c, a[0], a[1], 5, 5, 1, 1000, 0.1, 1, 0);
         }},
        {"symmetry_absolute_line2", 2,
         [](int32_t c, const int32_t* a) {
             return symmetry_absolute_line2(c, a[0], a[1], 5, 5, 1, 1000, 0.1, 1, 0);
         }},
        {"unsymmetry_relative_line2", 2,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_relative_line2(c, a[0], a[1], 5, 5, 1, 1000, 0.1, 0.2, 1, 0);
         }},
        {"unsymmetry_absolute_line2", 2,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_absolute_line2(c, a[0], a[1], 5, 5, 1, 1000, 0.1, 0.2, 1, 0);
         }},
        {"symmetry_relative_line3", 3,
         [](int32_t c, const int32_t* a) {
             return symmetry_relative_line3(c, a[0], a[1], a[2], 5, 5, 5, 1, 1000, 0.1, 1, 0);
         }},
        {"symmetry_absolute_line3", 3,
         [](int32_t c, const int32_t* a) {
             return symmetry_absolute_line3(c, a[0], a[1], a[2], 5, 5, 5, 1, 1000, 0.1, 1, 0);
         }},
        {"unsymmetry_relative_line3", 3,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_relative_line3(c, a[0], a[1], a[2], 5, 5, 5, 1, 1000, 0.1, 0.2, 1,
                                              0);
         }},
        {"unsymmetry_absolute_line3", 3,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_absolute_line3(c, a[0], a[1], a[2], 5, 5, 5, 1, 1000, 0.1, 0.2, 1,
                                              0);
         }},
        {"symmetry_relative_arc", 2,
         [](int32_t c, const int32_t* a) {
             return symmetry_relative_arc(c, a[0], a[1], 0, 0, 5, 0, 0, 1, 1000, 0.1, 1, 0);
         }},
        {"symmetry_absolute_arc", 2,
         [](int32_t c, const int32_t* a) {
             return symmetry_absolute_arc(c, a[0], a[1], 0, 0, 5, 0, 1, 1, 1000, 0.1, 1, 0);
         }},
        {"unsymmetry_relative_arc", 2,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_relative_arc(c, a[0], a[1], 0, 0, 5, 0, 0, 1, 1000, 0.1, 0.2, 1, 0);
         }},
        {"unsymmetry_absolute_arc", 2,
         [](int32_t c, const int32_t* a) {
             return unsymmetry_absolute_arc(c, a[0], a[1], 0, 0, 5, 0, 1, 1, 1000, 0.1, 0.2, 1, 0);
         }},
    };
    struct Args {
        int32_t card;
        int32_t axis[3];
    };
    for (const Mover& m : movers) {
        SCOPED_TRACE(m.name);
        // These rows have valid axes and a wrong card, so the card alone must cause the refusal.
        // Card 0 is the one the valid call at the end uses.
        std::vector<Args> invalid = {{1, {3, 1, 2}}, {-1, {3, 1, 2}}, {INT_MIN, {3, 1, 2}}};
        for (int32_t i = 0; i < m.axes; ++i) {
            // Values on both sides of the valid axis numbers 1 to 4, put into one position at a
            // time while the others stay valid.
            for (int32_t bad : {0, 5, -1, INT_MAX}) {
                Args c{0, {3, 1, 2}};
                c.axis[i] = bad;
                invalid.push_back(c);
            }
            // Repeats an earlier axis at position i. A single-axis move has no such pair, two axes
            // give {3, 3}, and three axes add {3, 1, 3} and {3, 1, 1}. Together with the rows
            // above, that makes 7, 12 or 18 refusals per move.
            for (int32_t j = 0; j < i; ++j) {
                Args c{0, {3, 1, 2}};
                c.axis[i] = c.axis[j];
                invalid.push_back(c);
            }
        }
        for (const Args& c : invalid) {
            SCOPED_TRACE(testing::Message() << "card " << c.card << ", axes " << c.axis[0] << " "
                                            << c.axis[1] << " " << c.axis[2]);
            // The count runs on from one call to the next within this test, so it is compared with
            // its value just before the call, not with zero.
            const uint64_t entries = recording::lock_entries();
            EXPECT_EQ(m.call(c.card, c.axis), 1);
            EXPECT_EQ(recording::lock_entries(), entries);
            EXPECT_TRUE(recording::take().empty());
        }
        // The same axes the refused rows were derived from. Success here shows that the one
        // changed value caused each refusal, not the remaining arguments.
        const int32_t valid[3] = {3, 1, 2};
        EXPECT_EQ(m.call(0, valid), 0);
        // Taking the accesses also clears them, so the next move starts with an empty record and
        // its refusals can be checked against nothing.
        EXPECT_FALSE(recording::take().empty());
    }
    const uint64_t entries = recording::lock_entries();
    // First a wrong card with a valid axis, then a valid card with a wrong axis.
    EXPECT_EQ(set_symmetry_speed(1, 1, 1, 1000, 0.1, 1, 0), 1);
    EXPECT_EQ(set_unsymmetry_speed(0, 0, 1, 1000, 0.1, 0.1, 1, 0), 1);
    EXPECT_EQ(recording::lock_entries(), entries);
}

TEST(ProfileRate, DoubleArithmeticTruncatedToTheLow32Bits) {
    // The quotient d / seconds / 125 is cut toward zero, not rounded: 1000 / 0.0011 / 125 is about
    // 7272.7 and gives 7272, and -1000 / 0.3 / 125 is about -26.7 and gives -26. A result too
    // large for 32 bits is not clamped. INT_MAX at 0.001 s is 8 below 4 x 2^32, so its low 32 bits
    // read as -8. An infinite time gives 0.
    const struct {
        int32_t d;
        double seconds;
        int32_t value;
    } cases[] = {
        {1000, 0.1, 80},  // 79 with a 64-bit significand
        {150, 0.1, 12},   // 11 when multiplied first
        {1000, 0.2, 40},     {1000, 0.001, 8000},  {1000, 0.0011, 7272}, {7999, 0.5, 127},
        {124, 1.0, 0},       {125, 1.0, 1},        {-1000, 0.3, -26},  // toward zero
        {-1, 0.1, 0},        {INT_MAX, 0.001, -8},                     // 17179869176, low 32 bits
        {INT_MIN, 0.001, 0},                                           // -17179869184 = -4 x 2^32
        {1000, INF, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profile_rate(c.d, c.seconds), c.value) << c.d << " / " << c.seconds;
    }
}

TEST(ProfileRate, TimeFloor) {
    // The sign of a zero or of a NaN makes no difference, and 0.0009999 checks a value just below
    // the limit.
    for (double t : {0.0, -0.0, -1.0, 0.001, 0.0009999, NaN, -NaN, -INF}) {
        EXPECT_EQ(floored_time(t), 0.001) << t;
    }
    // Times above the floor come back unchanged, infinity included, so exact comparison of doubles
    // is right here.
    EXPECT_EQ(floored_time(0.0011), 0.0011);
    EXPECT_EQ(floored_time(INF), INF);
    // The two functions chained: NaN becomes 0.001, and 1000 / 0.001 / 125 = 8000. profile_rate is
    // given a time that has already been floored.
    EXPECT_EQ(profile_rate(1000, floored_time(NaN)), 8000);
}

}  // namespace
}  // namespace kmc::test
