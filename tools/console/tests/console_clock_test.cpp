// Time and stopping in scripts: durations the virtual clock cannot hold
// are refused, a wait costs a bounded number of steps however long the
// drive, an axis still driving when a script ends is stopped, and Ctrl-C
// ends a script.
#include <gtest/gtest.h>

#include "run_console.h"

namespace kmc::console::test {
namespace {

TEST(ConsoleClock, RefusesTimesBeyondTheClock) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"sim advance 1e300",
         "error: sim advance: SECONDS: '1e300' s is beyond what the virtual clock holds "
         "(9200000000 s)"},
        {"sim advance -1", "error: sim advance: SECONDS: '-1' is negative"},
        {"sim advance nan", "error: sim advance: SECONDS: 'nan' is not a number"},
        {"sim advance 9199999999", ""},
        {"sim advance 2",
         "error: sim advance: SECONDS: the virtual clock would pass what it "
         "holds (9200000000 s)"},
        {"wait 0 1 1e19",
         "error: wait: TIMEOUT: '1e19' s is beyond what the virtual clock holds (9200000000 s)"},
        {"sim input 0 1 stop0 0 after inf",
         "error: sim input: SECONDS: 'inf' s is beyond what "
         "the virtual clock holds (9200000000 s)"},
        {"sim input 0 1 stop0 0 after 9e9",
         "error: sim input: the time is beyond what the virtual clock holds"},
        {"sim sample 1e12",
         "error: sim sample: SECONDS: '1e12' s is beyond what the virtual clock holds "
         "(9200000000 s)"},
    };
    std::string input = "kmc2615_initial\n", want;
    for (const Case& c : cases) {
        input += std::string(c.line) + "\n";
        if (*c.error != 0) want += std::string(c.error) + "\n";
    }
    const ConsoleRun r = run_console({"--manual"}, input);
    EXPECT_EQ(r.err, want);
}

// 2^31 pulses at 4 pulses/s end after 17 years of virtual time: the wait
// steps from event to event, and so does a long advance with a drive.
TEST(ConsoleClock, LongDrivesEndWithinBoundedSteps) {
    const ConsoleRun r = run_console({"--manual"},
                                     "kmc2615_initial\n"
                                     "set_startv 0 1 4\n"
                                     "set_speed 0 1 4\n"
                                     "pmove 0 1 0x80000000\n"
                                     "wait 0 1 0x80000000\n"
                                     "set_startv 0 2 100\n"
                                     "set_speed 0 2 100\n"
                                     "continue_move 0 2 0\n"
                                     "sim advance 1e5\n"
                                     "sudden_stop 0 2\n"
                                     "wait 0 2\n"
                                     "plot long.svg\n");
    EXPECT_EQ(r.err, "");
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 11u) << r.out;
    EXPECT_EQ(out[4],
              "wait 0 1: done, 2147483648/2147483648 pulses, pos -2147483648, "
              "t 536870912.000 s");
    EXPECT_EQ(out[9].rfind("wait 0 2: done, pos 100000", 0), 0u) << out[9];
}

// With --manual the clock stands at exactly 0 until the console moves it,
// so the documented limit stop (docs/console.md, Clock) ends at the same
// pulse on every run.
TEST(ConsoleClock, TheManualClockStartsAtZeroOnEveryRun) {
    const std::string script =
        "sim time\n"
        "kmc2615_initial\n"
        "sim time\n"
        "set_startv 0 1 1000\n"
        "set_speed 0 1 8000\n"
        "set_acc 0 1 1000\n"
        "continue_move 0 1 0\n"
        "sim input 0 1 LMT+ 0 at 0.5\n"
        "sim advance 0.6\n"
        "get_command_pos 0 1\n";
    for (int run = 0; run < 3; ++run) {
        const ConsoleRun r = run_console({"--manual"}, script);
        EXPECT_EQ(r.err, "");
        const auto out = lines(r.out);
        ASSERT_EQ(out.size(), 8u) << r.out;
        EXPECT_EQ(out[0], "t = 0.000000 s (manual clock)");
        EXPECT_EQ(out[2], "t = 0.000000 s (manual clock)");
        EXPECT_EQ(out[7], "get_command_pos(0, 1) = 0, pos = 3804");  // 252 + (0.5 - 0.056) x 8000
    }
}

// A script that ends, or quits, with an axis driving stops it and says so.
TEST(ConsoleClock, AScriptLeavingWithAnAxisDrivingStopsIt) {
    for (const char* end : {"", "quit\n"}) {
        const ConsoleRun r = run_console({"--manual"}, std::string("kmc2615_initial\n"
                                                                   "set_startv 0 3 100\n"
                                                                   "set_speed 0 3 100\n"
                                                                   "continue_move 0 3 0\n") +
                                                           end);
        EXPECT_EQ(r.err, "kmc2615-console: still driving (card 0 axis 3): decelerating stop\n");
        EXPECT_EQ(r.status, 0);
    }
}

// A full circle on the real clock: the wait polls every 10 ms and sees the
// axes turn back between two looks, yet counts every pulse.
TEST(ConsoleClock, AnArcOnTheRealClockEndsWithItsExactCount) {
    const ConsoleRun r = run_console({"--rate", "4"},
                                     "kmc2615_initial\n"
                                     "set_startv 0 1 1000\n"
                                     "set_speed 0 1 1000\n"
                                     "inp_cw_arc 0 1 2 0 0 1000 0\n"
                                     "wait 0 1\n");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\nwait 0 1: done, 4000/4000 pulses, pos 1:0 2:0, t "), std::string::npos)
        << r.out;
}

// Ctrl-C in a script or a session on a pipe: the axes stop, the script
// ends at its line and the console with status 130.
TEST(ConsoleClock, CtrlCEndsAScript) {
    const TempDir tmp;
    write_file(tmp.path + "/script.kmc",
               "kmc2615_initial\n"
               "set_startv 0 1 100\n"
               "set_speed 0 1 1000\n"
               "continue_move 0 1 0\n"
               "echo moving\n"
               "sleep 100\n"
               "echo not reached\n");
    const ConsoleRun r = run_console_interrupted({"script.kmc"}, "moving\n", tmp.path);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.err,
              "^C: decelerating stop of every axis; again: sudden stop\n"
              "script.kmc:6: error: sleep: interrupted\n");
    EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;

    // The same lines on a pipe: the session ends there too.
    const ConsoleRun p =
        run_console_interrupted({}, "moving\n", tmp.path, read_file(tmp.path + "/script.kmc"));
    EXPECT_EQ(p.status, 130);
    EXPECT_EQ(p.err,
              "^C: decelerating stop of every axis; again: sudden stop\n"
              "error: sleep: interrupted\n");
    EXPECT_EQ(p.out.find("not reached"), std::string::npos) << p.out;
}

}  // namespace
}  // namespace kmc::console::test
