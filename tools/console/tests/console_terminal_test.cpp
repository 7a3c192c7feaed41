// The console at a terminal: Ctrl-C, leaving with axes still driving, the
// history, the progress line's width and the live monitor, through a tmux
// session. Waits poll the screen with generous limits, so a loaded machine
// only makes them slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <thread>

#include "terminal.h"

namespace kmc::console::test {
namespace {

using Rows = std::vector<std::string>;

// Axis 1 drives continuously at 1000 pulses/s and decelerates in a
// third of a second.
const std::vector<std::string> JOG_SETUP = {
    "kmc2615_initial",    "set_startv 0 1 100", "set_speed 0 1 1000", "set_acc 0 1 20",
    "set_startv 0 3 100", "set_speed 0 3 1000", "set_acc 0 3 20",
};

void setup(Terminal& t) {
    for (const std::string& l : JOG_SETUP) t.line(l);
    ASSERT_TRUE(t.wait_for("set_acc(0, 3, 20) = 0")) << joined(t.screen());
}

bool has(const Rows& rows, const std::string& text) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

// The command position of `axis` in the monitor's axis table.
long monitor_position(const Rows& rows, int axis) {
    const std::regex row("^[> ] " + std::to_string(axis) + " +(-?[0-9]+) ");
    std::smatch m;
    for (const std::string& r : rows)
        if (std::regex_search(r, m, row)) return std::stol(m[1]);
    return 0;
}

bool monitor_row_has(const Rows& rows, int axis, const std::string& text) {
    const std::regex row("^[> ] " + std::to_string(axis) + " ");
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) {
        return std::regex_search(r, row) && r.find(text) != std::string::npos;
    });
}

// Ctrl-C during a wait stops the axis with a deceleration and gives the
// prompt back; the axis then comes to rest by itself. The progress line
// stays within the 60 columns of the terminal.
TEST(ConsoleTerminal, CtrlCStopsAMovingAxisAndReturnsToThePrompt) {
    Terminal t({}, 60, 24);
    setup(t);
    t.line("continue_move 0 1 0");
    t.line("wait 0 1");
    ASSERT_TRUE(t.wait_for(" pulses")) << joined(t.screen());
    for (const std::string& r : t.screen()) {
        if (r.find(" pulses") == std::string::npos) continue;
        EXPECT_LT(r.size(), 60u) << r;
        EXPECT_EQ(r.rfind("  [", 0), 0u) << r;
    }
    t.keys({"C-c"});
    ASSERT_TRUE(t.wait_for("error: wait: interrupted")) << joined(t.screen());
    EXPECT_TRUE(has(t.screen(), "^C: decelerating stop of every axis"));
    t.line("wait 0 1 5");
    EXPECT_TRUE(t.wait_for("wait 0 1: done")) << joined(t.screen());
    t.line("get_stopdata 0 1");
    EXPECT_TRUE(t.wait_for("get_stopdata(0, 1) = 0")) << joined(t.screen());
}

// A second press soon after the first makes the stop sudden. (Two presses
// sent at once would reach the console as one signal.)
TEST(ConsoleTerminal, SecondCtrlCStopsAtOnce) {
    Terminal t({});
    setup(t);
    t.line("continue_move 0 1 0");
    t.line("sim advance 1000");
    ASSERT_TRUE(t.wait_for("sim advance 1000")) << joined(t.screen());
    t.keys({"C-c"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.keys({"C-c"});
    ASSERT_TRUE(t.wait_for("^C: sudden stop of every axis")) << joined(t.screen());
    t.line("sim axis 0 1");
    EXPECT_TRUE(t.wait_for("p/s, idle")) << joined(t.screen());
}

// At the prompt Ctrl-C drops the line typed so far (on the real clock,
// where a thread samples the card: the press still reaches the prompt).
TEST(ConsoleTerminal, CtrlCAtThePromptClearsTheLine) {
    Terminal t({});
    t.line("kmc2615_initial");
    t.text("pmove 0 1 5000");
    ASSERT_TRUE(t.wait_for("kmc> pmove 0 1 5000")) << joined(t.screen());
    t.keys({"C-c"});
    // The next line is typed once the press has reached the prompt: typed
    // before, it would join the line that the press drops.
    ASSERT_TRUE(t.wait_until([](const std::vector<std::string>& rows) {
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            if (rows[i].find("kmc> pmove 0 1 5000") != std::string::npos &&
                rows[i + 1].rfind("kmc>", 0) == 0)
                return true;
        return false;
    })) << joined(t.screen());
    t.line("get_command_pos 0 1");
    ASSERT_TRUE(t.wait_for("get_command_pos(0, 1) = 0, pos = 0")) << joined(t.screen());
    EXPECT_FALSE(has(t.screen(), "pmove(0, 1, 5000)"));
}

// quit and Ctrl-D with an axis driving ask; staying keeps the session, a
// stop leaves with the axes stopped, and the history is saved.
TEST(ConsoleTerminal, LeavingWithAnAxisDrivingAsksAndSavesTheHistory) {
    Terminal t({});
    setup(t);
    t.line("continue_move 0 1 0");
    t.line("quit");
    ASSERT_TRUE(t.wait_for("Still driving: card 0 axis 1.")) << joined(t.screen());
    ASSERT_TRUE(t.wait_for("or stay (Enter)?")) << joined(t.screen());
    t.keys({"Enter"});
    t.line("echo still here");
    ASSERT_TRUE(t.wait_for("still here")) << joined(t.screen());
    t.keys({"C-d"});
    ASSERT_TRUE(t.wait_until([](const Rows& rows) {
        return std::count_if(rows.begin(), rows.end(), [](const std::string& r) {
                   return r.find("Still driving: card 0 axis 1.") != std::string::npos;
               }) == 2;
    })) << joined(t.screen());
    t.line("s");
    ASSERT_TRUE(t.wait_for("Decelerating stop of every axis.")) << joined(t.screen());
    // The history is written as the console ends.
    const std::string file = t.home() + "/.kmc2615_console_history";
    ASSERT_TRUE(t.wait_until([&](const Rows&) { return !read_file(file).empty(); }))
        << joined(t.screen());
    const std::string history = read_file(file);
    // libedit writes blanks as \040.
    EXPECT_NE(history.find("continue_move\\0400\\0401\\0400\n"), std::string::npos) << history;
    EXPECT_EQ(history.find("\ns\n"), std::string::npos) << history;  // answers are no history
}

// The question on leaving takes its answer as one key, without Enter.
TEST(ConsoleTerminal, LeavingTakesTheAnswerAsOneKey) {
    Terminal t({});
    setup(t);
    t.line("continue_move 0 1 0");
    t.line("quit");
    ASSERT_TRUE(t.wait_for("or stay (Enter)?")) << joined(t.screen());
    t.keys({"s"});
    ASSERT_TRUE(t.wait_for("Decelerating stop of every axis.", 20)) << joined(t.screen());
}

// A termination request stops the axes and leaves the normal way: the
// history is saved.
TEST(ConsoleTerminal, TerminationStopsTheAxesAndSavesTheHistory) {
    Terminal t({});
    setup(t);
    t.line("continue_move 0 1 0");
    ASSERT_TRUE(t.wait_for("continue_move(0, 1, 0) = 0")) << joined(t.screen());
    ASSERT_GT(t.pid(), 0);
    kill(t.pid(), SIGTERM);
    ASSERT_TRUE(t.wait_for("asked to leave: decelerating stop of every axis"))
        << joined(t.screen());
    const std::string file = t.home() + "/.kmc2615_console_history";
    ASSERT_TRUE(t.wait_until([&](const Rows&) { return !read_file(file).empty(); }))
        << joined(t.screen());
    EXPECT_NE(read_file(file).find("continue_move"), std::string::npos);
}

#ifdef KMC_CONSOLE_MONITOR
// The monitor after moves on the manual clock: positions, what each axis
// does, how its last drive ended; q gives the prompt back.
TEST(ConsoleTerminal, MonitorShowsTheAxesAfterAMove) {
    Terminal t({"--manual"});
    setup(t);
    t.line("pmove 0 1 1000");
    t.line("wait 0 1");
    t.line("sim input 0 2 stop0 0");
    t.line("set_stop0_mode 0 2 1 0");
    t.line("pmove 0 2 -500");
    t.line("monitor");
    ASSERT_TRUE(t.wait_for("KMC2615 monitor: card 0")) << joined(t.screen());
    const Rows rows = t.screen();
    EXPECT_EQ(monitor_position(rows, 1), 1000) << joined(rows);
    EXPECT_TRUE(monitor_row_has(rows, 1, "idle")) << joined(rows);
    EXPECT_TRUE(monitor_row_has(rows, 2, "ended on STOP0")) << joined(rows);
    EXPECT_TRUE(has(rows, "2 in: LMT+  LMT-  STOP0  STOP1*")) << joined(rows);  // STOP0 low
    t.keys({"q"});
    t.line("echo back");
    EXPECT_TRUE(t.wait_for("back")) << joined(t.screen());
}

// Jog keys: a held key drives while it repeats and stops when it is let
// go; in toggle mode a press starts the drive and s stops it; Ctrl-C
// stops it too and leaves the monitor.
TEST(ConsoleTerminal, MonitorJogKeysMoveTheSelectedAxis) {
    Terminal t({"--manual"});
    setup(t);
    t.line("monitor");
    ASSERT_TRUE(t.wait_for("KMC2615 monitor: card 0")) << joined(t.screen());
    t.keys({"3", "-"});
    ASSERT_TRUE(t.wait_until([](const Rows& r) { return monitor_position(r, 3) < 0; }))
        << joined(t.screen());
    ASSERT_TRUE(t.wait_until([](const Rows& r) {
        return monitor_row_has(r, 3, "idle") && monitor_row_has(r, 3, "ended on a stop command");
    })) << joined(t.screen());
    EXPECT_EQ(monitor_position(t.screen(), 1), 0);

    t.keys({"t", "+"});
    ASSERT_TRUE(t.wait_until([](const Rows& r) { return monitor_position(r, 3) > 0; }))
        << joined(t.screen());
    EXPECT_TRUE(monitor_row_has(t.screen(), 3, "ing")) << joined(t.screen());  // still driving
    t.keys({"s"});
    ASSERT_TRUE(t.wait_until([](const Rows& r) { return monitor_row_has(r, 3, "idle"); }))
        << joined(t.screen());

    // Ctrl-C in the monitor stops every axis and leaves it, saying so.
    t.keys({"-"});
    ASSERT_TRUE(t.wait_until([](const Rows& r) { return monitor_row_has(r, 3, "ing"); }))
        << joined(t.screen());
    t.keys({"C-c"});
    ASSERT_TRUE(t.wait_for("error: monitor: interrupted")) << joined(t.screen());
    EXPECT_TRUE(has(t.screen(), "^C: decelerating stop of every axis")) << joined(t.screen());
    t.line("wait 0 3 5");
    EXPECT_TRUE(t.wait_for("wait 0 3: done")) << joined(t.screen());
}

// Jogging an axis whose speed was never set: it cannot start, and the
// monitor says so.
TEST(ConsoleTerminal, MonitorTellsWhyAJogDidNotStart) {
    Terminal t({"--manual"});
    setup(t);
    t.line("monitor");
    ASSERT_TRUE(t.wait_for("KMC2615 monitor: card 0")) << joined(t.screen());
    t.keys({"2", "+"});
    ASSERT_TRUE(t.wait_for("jog axis 2: it did not start", 20)) << joined(t.screen());
    EXPECT_TRUE(has(t.screen(), "set_speed")) << joined(t.screen());
    EXPECT_EQ(monitor_position(t.screen(), 2), 0);
    t.keys({"q"});
}
#endif

}  // namespace
}  // namespace kmc::console::test
