// The motion watch on the simulated card's manual clock: the readings, the
// words for what an axis does and why it stopped, the moves and who
// started them, and the progress along an arc.
#include "watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace kmc::watch {
namespace {

// The macro lists name each library and simulator function, and every name becomes an Api pointer
// to the global function of that name. The leading :: keeps the lookup out of kmc::watch.
Api linked() {
    Api api;
#define KMC_WATCH_LINK(name) api.name = &::name;
    KMC_WATCH_LIBRARY(KMC_WATCH_LINK)
    KMC_WATCH_SIMULATOR(KMC_WATCH_LINK)
#undef KMC_WATCH_LINK
    return api;
}

// One card on the manual clock at 0; axes 1 and 2 at 10000 pulses/s.
class WatchTest : public ::testing::Test {
protected:
    // The card must be in the simulator before kmc2615_initial runs, because that call settles
    // which cards the library sees; it returns 1 for the one card here. If the ASSERT fails, gtest
    // skips the test body.
    void SetUp() override {
        kmcsim_reset();
        kmcsim_add_card(1, 0, 0, 0x0000E001);
        ASSERT_EQ(kmc2615_initial(), 1);
        for (int a = 1; a <= 2; ++a) {
            set_range(0, a, 800000);
            set_startv(0, a, 100);
            set_speed(0, a, 1000);
            set_acc(0, a, 80);
        }
    }
    // Each test gets a fresh Watch, built before SetUp adds the card, so no move carries over from
    // another test.
    Watch watch{linked()};
};

TEST_F(WatchTest, ResolvesTheFunctionsByName) {
    // This lookup knows a single name and returns null for the rest, which leaves the Api partly
    // filled. memcpy carries the function pointer's bytes into a void*, as C++ does not guarantee
    // a cast between the two.
    const Api api = resolve([](const char* name) -> void* {
        const Api all = linked();
        void* p = nullptr;
        if (std::string(name) == "get_status") std::memcpy(&p, &all.get_status, sizeof p);
        return p;
    });
    EXPECT_EQ(api.get_status, &::get_status);
    EXPECT_EQ(api.get_command_pos, nullptr);
    EXPECT_FALSE(api.complete());
    EXPECT_FALSE(api.simulated());
    EXPECT_TRUE(linked().complete());
    EXPECT_TRUE(linked().simulated());
}

TEST_F(WatchTest, ReadsACardTheLibraryFound) {
    const CardReading c = read_card(watch.api(), 0);
    EXPECT_TRUE(c.ok);
    EXPECT_FALSE(c.interpolating);
    // Axes are numbered from 1 in the calls but from 0 in the readings, so axes[0] is axis 1.
    EXPECT_TRUE(c.axes[0].ok && c.axes[0].full && c.axes[0].simulated);
    EXPECT_EQ(c.axes[0].home_error,
              KMC_HOMEERR_LMT_MINUS | KMC_HOMEERR_LMT_PLUS | KMC_HOMEERR_ALARM | KMC_HOMEERR_EMG);
    EXPECT_STREQ(speed_unit(c.axes[0]), "p/s");
    EXPECT_FALSE(read_card(watch.api(), 1).ok);
    EXPECT_FALSE(answers(watch.api(), 1));
    // A card only the simulator has: its motion, but not the library's view.
    kmcsim_add_card(2, 0, 0, 0x0000E101);
    EXPECT_TRUE(read_axis(watch.api(), 1, 1, Detail::Motion).ok);
    EXPECT_FALSE(read_axis(watch.api(), 1, 1, Detail::Full).ok);
}

TEST_F(WatchTest, TellsWhatADriveDoesWhoStartedItAndHowItEnded) {
    // The snapshot has to be taken before the drive command, since started() works from it.
    const auto before = watch.before(0);
    pmove(0, 1, 30000);
    Move m;
    m.who = "pmove";
    m.kind = MoveKind::Drive;
    // Slot 0 is axis 1's distance in pulses; -1 fills the slots of axes without a planned
    // distance.
    m.travel = {30000, -1, -1, -1};
    EXPECT_EQ(watch.started(before, m), 1u);

    kmcsim_advance(0.01);
    CardView v = watch.view(0);
    EXPECT_EQ(v.axes[0].activity, Activity::Driving);
    EXPECT_EQ(v.axes[0].doing, "accelerating");
    ASSERT_TRUE(v.axes[0].move);
    EXPECT_EQ(v.axes[0].move->who, "pmove");
    EXPECT_EQ(v.axes[0].move->axes, 1u);
    EXPECT_TRUE(v.axes[0].current);
    EXPECT_EQ(v.axes[1].doing, "idle");
    EXPECT_FALSE(v.axes[1].move);

    // 30000 pulses at 10000 pulses/s take about 3 s plus the ramps, so the drive is mid-way at
    // 1.01 s and over at 6.01 s.
    kmcsim_advance(1.0);
    v = watch.view(0);
    EXPECT_EQ(v.axes[0].doing, "cruising");
    EXPECT_GT(v.axes[0].done, 0);
    kmcsim_advance(5.0);
    v = watch.view(0);
    EXPECT_EQ(v.axes[0].doing, "idle");
    // A drive that reaches its target leaves no end cause, so the words stay empty.
    EXPECT_EQ(v.axes[0].ended, "");
    EXPECT_EQ(v.axes[0].done, 30000);
    EXPECT_FALSE(v.axes[0].current);

    // A follower takes the move once.
    ASSERT_TRUE(watch.take(0, 1));
    // take() hands the move over once per axis, while last_move() still returns it afterwards.
    EXPECT_FALSE(watch.take(0, 1));
    EXPECT_EQ(watch.last_move(0, 1)->who, "pmove");
}

TEST_F(WatchTest, NamesTheEndCausesAndAStopAskedFor) {
    // Nothing in the Move names the axis, so the mask started() returns must come from the card
    // itself: 1 for axis 1, 2 for axis 2.
    auto start = [&](int axis) {
        const auto before = watch.before(0);
        continue_move(0, axis, KMC_DIR_PLUS);
        Move m;
        m.who = "continue_move";
        m.kind = MoveKind::Continuous;
        return watch.started(before, m);
    };
    EXPECT_EQ(start(1), 1u);
    EXPECT_EQ(start(2), 2u);
    kmcsim_advance(0.5);
    // The limit input acts at level 0, which ends axis 1.
    kmcsim_set_input(0, 1, KMCSIM_IN_LMT_PLUS, 0);
    // stopping() takes an axis mask and dec_stop an axis number; both are 2 for axis 2, but axis 3
    // would be mask 4. The name given here comes back as stopped_by.
    watch.stopping(0, 2u, "dec_stop");
    dec_stop(0, 2);
    // 1 ms is enough for the limit to end axis 1, yet axis 2 is still slowing down.
    kmcsim_advance(0.001);
    CardView v = watch.view(0);
    EXPECT_EQ(v.axes[0].ended, "ended on LMT+");
    EXPECT_EQ(v.axes[1].activity, Activity::Stopping);
    EXPECT_EQ(v.axes[1].doing, "stopping");
    kmcsim_advance(1.0);
    v = watch.view(0);
    EXPECT_EQ(v.axes[1].ended, "ended on a stop command");
    EXPECT_EQ(v.axes[1].move->stopped_by, "dec_stop");
    EXPECT_EQ(ended_words(v.axes[1].reading), "ended on a stop command");

    // On the card's library alone, the stop data tells the limit, and a
    // stop command nothing.
    Api card = watch.api();
    // Only this copy of the Api loses the simulator calls; the watch keeps its own.
    card.kmcsim_get_axis = nullptr;
    card.kmcsim_time = nullptr;
    const CardReading c = read_card(card, 0);
    EXPECT_FALSE(c.axes[0].simulated);
    EXPECT_EQ(ended_words(c.axes[0]), "ended on LMT+");
    EXPECT_EQ(ended_words(c.axes[1]), "");
    EXPECT_STREQ(speed_unit(c.axes[0]), "speed units");
}

TEST_F(WatchTest, AHomingRunAndAPathSayWhatTheyAre) {
    // The input switches at 0.2 s on the clock, so the run is still homing at 0.1 s and finished
    // at 2.1 s.
    kmcsim_set_input_at(0, 1, KMCSIM_IN_STOP0, 0, 0.2);
    set_home_mode(0, 1, 50, 0, -1, -1, 0, 1, 0, 0, 0, 1, 0);
    auto before = watch.before(0);
    home(0, 1);
    Move h;
    h.who = "home";
    h.kind = MoveKind::Home;
    EXPECT_EQ(watch.started(before, h), 1u);
    kmcsim_advance(0.1);
    EXPECT_EQ(watch.view(0).axes[0].doing, "homing");
    kmcsim_advance(2.0);
    EXPECT_EQ(watch.view(0).axes[0].doing, "idle");
    kmcsim_set_input(0, 1, KMCSIM_IN_STOP0, 1);

    before = watch.before(0);
    inp_move2(0, 1, 2, 3000, 4000);
    Move line;
    line.who = "inp_move2";
    line.kind = MoveKind::Line;
    line.travel = {3000, 4000, -1, -1};
    // Both axes take part, so the mask is 1 | 2 = 3.
    EXPECT_EQ(watch.started(before, line), 3u);
    kmcsim_advance(0.05);
    const CardView v = watch.view(0);
    EXPECT_TRUE(v.reading.interpolating);
    EXPECT_EQ(v.axes[0].doing, "interpolating");
    EXPECT_EQ(v.axes[1].activity, Activity::Interpolating);
}

// The progress along a full circle: the axes turn back at the quarters,
// yet the count ends at the arc's exact travel.
TEST_F(WatchTest, FollowsAnArcToItsExactCount) {
    // Centre (1000, 0) and end (0, 0) are relative to the start, so the end equals the start and
    // means a full circle. The first axis runs 0 to 2000 and back, the second 0 to 1000, to -1000
    // and back to 0: 4000 pulses each.
    const auto t = arc_travel(1000, 0, 0, 0, true);
    EXPECT_EQ(t[0], 4000);
    EXPECT_EQ(t[1], 4000);
    // Ending at (2000, 0), opposite the start, gives half a circle, which is pi.
    EXPECT_NEAR(arc_sweep(1000, 0, 2000, 0, true), std::acos(-1.0), 1e-12);

    const auto before = watch.before(0);
    inp_cw_arc(0, 1, 2, 0, 0, 1000, 0);
    Move m;
    m.who = "inp_cw_arc";
    m.kind = MoveKind::Arc;
    m.travel = {t[0], t[1], -1, -1};
    m.arc = PlannedArc{1, 2, 0, 0, 1000, 0, 0, 0, true};
    ASSERT_EQ(watch.started(before, m), 3u);
    Progress p(*watch.last_move(0, 1), 1, 0);
    double last = 0;
    // The cap of 2000 steps of 5 ms, 10 s of simulated time, ends the loop even if the axis never
    // stops.
    for (int i = 0; i < 2000 && read_axis(watch.api(), 0, 1, Detail::Motion).driving; ++i) {
        kmcsim_advance(0.005);
        const CardReading c = read_card(watch.api(), 0, Detail::Motion);
        // The circle ends where it began, so the final position alone would show no travel; the
        // progress needs positions sampled along the way.
        p.see({c.axes[0].command_pos, c.axes[1].command_pos, 0, 0});
        // Viewing at every step lets the watch follow the same arc for its own count, checked
        // after the loop.
        watch.view(0);
        EXPECT_GE(p.fraction(), last);
        last = p.fraction();
    }
    EXPECT_EQ(p.done(), 4000);
    EXPECT_EQ(p.fraction(), 1.0);
    EXPECT_EQ(watch.view(0).axes[1].done, 4000);
}

TEST_F(WatchTest, DistancesCrossTheWrapAround) {
    EXPECT_EQ(distance(INT32_MAX, INT32_MIN), 1);
    EXPECT_EQ(distance(INT32_MIN, INT32_MAX), 1);
    // 2^31 does not fit in an int32_t, so the distance has to be a 64-bit value.
    EXPECT_EQ(distance(0, INT32_MIN), int64_t{1} << 31);
    EXPECT_EQ(distance(-5, 5), 10);
}

}  // namespace
}  // namespace kmc::watch
