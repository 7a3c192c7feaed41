// Named values, io, and the commands of commissioning scripts (expect,
// sleep, --strict), driven as a user drives the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "run_console.h"
#include "xml_check.h"

namespace kmc::console::test {
namespace {

// Compares whole lines, so a line with the right start but extra text at its end does not count.
bool has_line(const std::string& out, const std::string& line) {
    for (const std::string& l : lines(out))
        if (l == line) return true;
    return false;
}

TEST(ConsoleNames, ResultsAndDeliveredValuesSayWhatTheyMean) {
    // The calls run in one session and build on each other: the move must be under way when
    // get_status reads "constant speed", and LMT+ must go low during the move for get_stopdata to
    // name it as the cause of the stop.
    const ConsoleRun r = run_console(manual(), std::string(SETUP) +
                                                   "get_address 0\n"
                                                   "set_limit_mode 0 1 KMC_LIMIT_SUDDEN "
                                                   "KMC_LOGIC_LOW\n"
                                                   "continue_move 0 1 0\n"
                                                   "sim advance 0.5\n"
                                                   "get_status 0 1\n"
                                                   "sim input 0 1 LMT+ 0\n"
                                                   "sim advance 0.01\n"
                                                   "get_stopdata 0 1\n"
                                                   "read_bit 0 0\n"
                                                   "read_bit 0 34\n"
                                                   "write_bit 0 32 1\n"
                                                   "get_out 0 13\n"
                                                   "pmove 0 5 100\n"
                                                   "GetPortVal 0xE000 2\n");
    // A call that the library refuses is not an error of the console: its result goes to the
    // normal output like any other, so the error output stays empty here although write_bit and
    // pmove are refused.
    EXPECT_EQ(r.err, "");
    // Each line is looked for anywhere in the output, so the order is not checked. Bit 32 is the
    // first number past the outputs 0..31, and axis 5 the first past the axes 1..4.
    for (const char* line : {
             "kmc2615_initial() = 1 (1 card found)",
             "get_address(0) = 0, base = 0xE000",
             // Named constants stand for their values.
             "set_limit_mode(0, 1, 0, 0) = 0",
             // Driving at its speed; COMP1 is 0, so the position is beyond it.
             "get_status(0, 1) = 0, status = 0x0009 (position >= COMP1, constant speed)",
             "get_stopdata(0, 1) = 0, stopdata = 0x0008 (LMT+)",
             "read_bit(0, 0) = 1 (axis 1 LMT+ active)",
             "read_bit(0, 34) = 0 (EMG high, released)",
             "write_bit(0, 32, 1) = -1 (invalid card or bit number)",
             "get_out(0, 13) = 0 (axis 1 OUT0 off)",
             "pmove(0, 5, 100) = 1 (invalid argument)",
             "GetPortVal(0xE000, 2) = 1, value = 0x00000000",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    // Two refused calls: the session's exit status says so.
    EXPECT_EQ(r.status, 1);
}

// io shows every input and output number once, in the column of its name.
TEST(ConsoleNames, IoListsEveryInputAndOutput) {
    // Three changes from the resting state, each to be found in one cell below: STOP1 of axis 2
    // low as 9:0, EMG low as 34:1, and output 22 on as 22:1 under GEN11.
    const ConsoleRun r = run_console(manual(),
                                     "kmc2615_initial\n"
                                     "sim input 0 2 stop1 0\n"
                                     "sim input 0 1 emg 0\n"
                                     "write_bit 0 22 1\n"
                                     "io\n");
    EXPECT_EQ(r.err, "");
    const auto out = lines(r.out);
    // Two results (kmc2615_initial and write_bit; sim input prints nothing), then 7 lines of
    // inputs: heading, column names, four axes, EMG. The outputs take 10: heading, two pairs of
    // names and levels for GEN, the OUT names and four axes. 2 + 7 + 10 = 19. The fixed indices
    // below depend on this layout.
    ASSERT_EQ(out.size(), 19u) << r.out;
    EXPECT_EQ(out[2], "card 0 inputs (read_bit NUMBER:LEVEL; limits 1 = active, EMG 1 = pressed)");
    EXPECT_EQ(out[3],
              "         LMT+   LMT-  STOP0  STOP1  STOP2   TRIG    IN3    IN4    IN5    IN6");
    // LMT+ and LMT- are shown as active or not, so untouched lines read 0, while the STOP lines
    // show their level, so untouched lines read 1. A dash stands where the axis has no such input.
    EXPECT_EQ(out[5],
              "axis 2    6:0    7:0    8:1    9:0   10:1   11:1   26:1      -      -   27:1");
    EXPECT_EQ(out[8], "EMG      34:1 (low, pressed)");
    EXPECT_EQ(out[9], "card 0 outputs (write_bit NUMBER:LEVEL, the lines' levels)");
    EXPECT_EQ(out[12], "         GEN8   GEN9  GEN10  GEN11  GEN12  GEN13  GEN14  GEN15");
    EXPECT_EQ(out[13], "          6:0    7:0    8:0   22:1    9:0   10:0   11:0   27:0");
    EXPECT_EQ(out[14], "         OUT0   OUT1   OUT2   OUT3");
    // Every number once: the rows of levels hold "NUMBER:LEVEL" cells.
    std::multiset<int> in, outs;
    // Starts at the row of axis 1, past the input headings. The heading of the outputs must be
    // skipped because its "NUMBER:LEVEL" has a colon after a word, on which std::stoi would throw;
    // rows of column names hold no colon and add nothing.
    for (std::size_t i = 4; i < out.size(); ++i) {
        if (out[i].rfind("card", 0) == 0) continue;
        std::size_t at = 0;
        while ((at = out[i].find(':', at)) != std::string::npos) {
            std::size_t from = at;
            while (from > 0 && out[i][from - 1] != ' ') --from;
            // From the colon the scan has walked back to the blank before the number, so "22:1"
            // gives 22. Rows up to 8, the EMG line, are inputs and later ones outputs. A colon
            // with nothing before it is passed over.
            if (from < at) (i <= 8 ? in : outs).insert(std::stoi(out[i].substr(from, at - from)));
            ++at;
        }
    }
    std::multiset<int> want_in, want_out;
    // Multisets, not sets, so a number printed twice fails the comparison as surely as a missing
    // one. Inputs run 0..34, with EMG as 34; outputs run 0..31, which is 16 GEN lines and four OUT
    // lines for each of four axes.
    for (int n = 0; n < 35; ++n) want_in.insert(n);
    for (int n = 0; n < 32; ++n) want_out.insert(n);
    EXPECT_EQ(in, want_in);
    EXPECT_EQ(outs, want_out);
}

struct ExpectCase {
    const char* lines;  // after SETUP and a move of axis 1 to 30000
    const char* error;  // the start of the error line, or nullptr when it holds
};

TEST(ConsoleExpect, ChecksReadingsAndNamesTheFailure) {
    // Two kinds of error text: "expect failed:" means both sides were read and the comparison is
    // false, and shows the readings; "expect:" alone means the line could not be evaluated. The
    // tolerance includes its edge: 30000 equals 30003 +- 3, and differs from 30004 +- 3 because it
    // is 4 away.
    const ExpectCase cases[] = {
        {"expect pos 0 1 == 30000", nullptr},
        {"expect 30000 == pos 0 1", nullptr},
        {"expect actual 0 1 >= 29999", nullptr},
        {"expect pos 0 1 == 30003 +- 3", nullptr},
        {"expect pos 0 1 != 30004 +- 3", nullptr},
        {"expect driving 0 1 == off", nullptr},
        {"expect stopdata 0 1 == none", nullptr},
        {"expect stopdata 0 1 lacks KMC_STOPDATA_LMT_PLUS", nullptr},
        {"expect status 0 1 == idle", nullptr},
        {"expect input 0 1 LMT+ == inactive", nullptr},
        {"expect input 0 EMG == 0", nullptr},
        {"expect input 0 KMC_IN_LMT_PLUS_1 == 0", nullptr},
        {"expect output 0 KMC_OUT_GEN3 == 0", nullptr},
        {"expect input 0 2 == high", nullptr},  // axis 1 STOP0
        {"expect output 0 13 == 0", nullptr},
        {"expect output 0 1 OUT0 == off", nullptr},
        {"expect output 0 gen3 == 0", nullptr},
        {"expect output 0 OUT0 == 0", "expect: output: 'OUT0' is neither an output number"},
        {"expect output 0 1 GEN3 == 0", "expect: output: 'GEN3' is not an output line"},
        {"expect result == 0", nullptr},
        {"expect time > 1", nullptr},
        {"expect pos 0 1 == 29999", "expect failed: pos 0 1 == 29999: pos 0 1 is 30000"},
        {"expect pos 0 1 < pos 0 2",
         "expect failed: pos 0 1 < pos 0 2: pos 0 1 is 30000, pos 0 2 is 0"},
        {"expect input 0 1 LMT- == active",
         "expect failed: input 0 1 LMT- == active: input 0 1 LMT- is 0 (inactive)"},
        {"expect stopdata 0 1 has LMT+|ALARM",
         "expect failed: stopdata 0 1 has LMT+|ALARM: stopdata 0 1 is 0x0000 (none)"},
        {"expect pos 0 5 == 0", "expect: pos: AXIS: '5' is out of range (1..4)"},
        {"expect pos 3 1 == 0", "expect: get_command_pos(3, 1) = 1 (invalid argument)"},
        {"expect pos 0 1 = 0", "expect: expects a comparison"},
        {"expect pos 0 1 ==", "expect: an operand is missing"},
        {"expect stopdata 0 1 has LMT", "expect: 'LMT' is not a bit of stopdata"},
        {"expect input 0 LMT+ == 0", "expect: input: LMT+ is an input of each axis"},
        {"expect input 0 2 INPOS == 0", "expect: input: axis 2 has no input 'INPOS'"},
        {"expect pos 0 1 == system(ls)", "expect: 'system ls' is not something expect can read"},
        {"expect pos 0 1 < 5 +- 1", "expect: +- goes with == or !="},
        {"expect pos 0 1 == inf", "expect: 'inf' is not a number"},
        {"expect stopdata 0 1 has 1e300", "expect: '1e300' is not a bit mask"},
        {"expect stopdata 0 1 lacks 0.5", "expect: '0.5' is not a bit mask"},
    };
    for (const ExpectCase& c : cases) {
        // A new folder and a new console for each case, so no reading, result or clock carries
        // over from the case before.
        const TempDir tmp;
        write_file(tmp.path + "/s.kmc",
                   std::string(SETUP) + "pmove 0 1 30000\nwait 0 1\n" + c.lines + "\necho after\n");
        const ConsoleRun r = run_console({"--manual", "s.kmc"}, "", tmp.path);
        // A check that holds prints no error and lets the script go on, which the echo after it
        // proves. The line breaks around "after" make sure it stands on a line of its own.
        if (!c.error) {
            EXPECT_EQ(r.err, "") << c.lines;
            EXPECT_EQ(r.status, 0) << c.lines;
            EXPECT_NE(r.out.find("\nafter\n"), std::string::npos) << c.lines;
            continue;
        }
        // A failed check stops the script, naming its line.
        EXPECT_EQ(r.err.rfind("s.kmc:8: error: " + std::string(c.error), 0), 0u) << c.lines << "\n"
                                                                                 << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.out.find("after"), std::string::npos) << c.lines;
        EXPECT_EQ(r.status, 1) << c.lines;
    }
}

// The homing state and error, the latch and the interpolation states read
// as expect operands, with their names.
TEST(ConsoleExpect, ReadsHomingLatchAndInterpolation) {
    const TempDir tmp;
    // The order carries the test. 30000 pulses at about 10000 pulses/s take some 3 s, so a TRIG
    // edge after 1 s falls inside the move and latches a position strictly between 0 and 30000.
    // The manual clock stands still between commands, so inp still reads busy right after
    // inp_move2. LMT- going active 0.2 s into the homing turns its state into an error.
    write_file(tmp.path + "/s.kmc",
               std::string(SETUP) +
                   "set_startv 0 2 100\n"
                   "set_speed 0 2 1000\n"
                   "set_acc 0 2 80\n"
                   "expect latch 0 1 == none\n"
                   "set_lock_position 0 1 KMC_LATCH_COMMAND KMC_EVENT_IN_FALLING\n"
                   "pmove 0 1 30000\n"
                   "sim input 0 1 TRIG 0 after 1\n"
                   "wait 0 1\n"
                   "expect latch 0 1 == done\n"
                   "expect latchpos 0 1 > 0\n"
                   "expect latchpos 0 1 < 30000\n"
                   "expect inp 0 == idle\n"
                   "inp_move2 0 1 2 -3000 4000\n"
                   "expect inp 0 == busy\n"
                   "expect inpstep 0 == idle\n"
                   "wait 0 1\n"
                   "expect inp 0 == KMC_INP_IDLE\n"
                   "expect home 0 1 == ok\n"
                   "expect homeerror 0 1 lacks KMC_HOMEERR_LIMIT\n"
                   "set_home_mode 0 1 50 0 -1 -1 0 KMC_HOME_DIR_MINUS 0 0 0 KMC_HOME_KEEP_POS 0\n"
                   "sim input 0 1 LMT- 0 after 0.2\n"
                   "home 0 1\n"
                   "wait 0 1\n"
                   "expect home 0 1 == error\n"
                   "expect homeerror 0 1 has KMC_HOMEERR_LIMIT\n"
                   "expect home 0 1 == ok\n");
    const ConsoleRun r = run_console({"--manual", "s.kmc"}, "", tmp.path);
    // The last line is false on purpose: it shows the state by number and name, and its line
    // number, 5 of SETUP plus 26 here, proves that every check before it held, since a script
    // stops at its first failure.
    EXPECT_EQ(r.err, "s.kmc:31: error: expect failed: home 0 1 == ok: home 0 1 is 1 (error)\n");
    EXPECT_EQ(r.status, 1);

    const ConsoleRun bad = run_console(manual(),
                                       "kmc2615_initial\n"
                                       "expect inp 0 1 == idle\n"
                                       "expect latch 0 1 == maybe\n"
                                       "expect homeerror 0 1 == 0x3C\n");
    // Three checks but two errors: the third holds, so homeerror reads 0x3C on a card that has not
    // homed. The first fails because inp is a state of the card and takes no axis.
    EXPECT_EQ(lines(bad.err), (std::vector<std::string>{
                                  "error: expect: inp: expects CARD",
                                  "error: expect: 'maybe' is not a state of latch (none, done)",
                              }));
}

// Axis 9 passes the console's own checks, being a valid number, and is refused by the library.
// That difference decides what happens next: an error in a line stops a script in any case, a
// refused call stops it just with --strict.
TEST(ConsoleScript, ARefusedCallFailsTheRunAndStrictStopsAtIt) {
    const TempDir tmp;
    write_file(tmp.path + "/s.kmc",
               "kmc2615_initial\n"
               "pmove 0 9 100\n"
               "echo after\n");
    const ConsoleRun lenient = run_console({"--manual", "s.kmc"}, "", tmp.path);
    EXPECT_EQ(lenient.err, "");
    EXPECT_NE(lenient.out.find("pmove(0, 9, 100) = 1 (invalid argument)\nafter\n"),
              std::string::npos)
        << lenient.out;
    // The script ran to its end, yet the refusal is remembered and shows in the exit status.
    EXPECT_EQ(lenient.status, 1);

    const ConsoleRun strict = run_console({"--manual", "--strict", "s.kmc"}, "", tmp.path);
    EXPECT_EQ(strict.err, "s.kmc:2: error: pmove refused the call (--strict stops here)\n");
    EXPECT_EQ(strict.out.find("after"), std::string::npos) << strict.out;
    EXPECT_EQ(strict.status, 1);

    // quit with a status says it all; without one the failure still counts.
    write_file(tmp.path + "/q.kmc", "kmc2615_initial\npmove 0 9 100\nquit\n");
    EXPECT_EQ(run_console({"--manual", "q.kmc"}, "", tmp.path).status, 1);
    write_file(tmp.path + "/q0.kmc", "kmc2615_initial\npmove 0 9 100\nquit 0\n");
    EXPECT_EQ(run_console({"--manual", "q0.kmc"}, "", tmp.path).status, 0);
}

TEST(ConsoleScript, SleepLetsVirtualTimePassOnTheSimulator) {
    // Nothing before the sleep moves the manual clock, so time reads 0.25 after it. The move of
    // 30000 pulses needs about 3 s: it is still driving then, and ends within the 10 s of the
    // second sleep.
    const ConsoleRun r = run_console(manual(), std::string(SETUP) +
                                                   "pmove 0 1 30000\n"
                                                   "sleep 0.25\n"
                                                   "expect time == 0.25 +- 0.01\n"
                                                   "expect driving 0 1 == on\n"
                                                   "sleep 10\n"
                                                   "expect pos 0 1 == 30000\n"
                                                   "sleep -1\n"
                                                   "sleep 1e9\n");
    // Both bad sleeps are reported, since a session on its input goes on after an error where a
    // script file would stop. The whole range is 0..86400 seconds, so -1 and 1e9 fall outside at
    // either end.
    EXPECT_EQ(lines(r.err), (std::vector<std::string>{
                                "error: sleep: SECONDS: '-1' is outside 0..86400",
                                "error: sleep: SECONDS: '1e9' is outside 0..86400",
                            }));
    EXPECT_EQ(r.status, 1);
}

// On the build for a real card, without kmc2615_initial: the readings are
// refused, time is the machine's since the start. No card is touched.
TEST(ConsoleHardware, ExpectSleepAndIoWithoutACard) {
    const ConsoleRun r = run_console({"--hardware"},
                                     "sleep 0.05\n"
                                     "expect time >= 0.05\n"
                                     "expect time < 60\n"
                                     "expect pos 0 1 == 0\n"
                                     "io 0\n");
    // Checks that hold are silent, so the two on time leave no trace, and a refused reading is
    // reported as an error of expect and not as a printed result.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines(r.err),
              (std::vector<std::string>{
                  "error: expect: get_command_pos(0, 1) = 1 (invalid argument)",
                  "error: io: the library knows no card 0 (kmc2615_initial found it?)",
              }));
    EXPECT_EQ(r.status, 1);
}

// The x coordinates of the points of the XY paths of `svg`, path by path.
std::vector<std::vector<double>> xy_paths(const std::string& svg) {
    std::vector<Element> elements;
    // EXPECT, because the ASSERT macros cannot be used in a function that returns a value. After
    // malformed XML the test is marked as failed and goes on with the elements found.
    EXPECT_EQ(check_xml(svg, elements), "");
    std::vector<std::vector<double>> paths;
    for (const Element& e : elements) {
        // The name is tested first: at() throws when the attribute is absent, so class is asked
        // for on path elements alone, and each of those must have one.
        if (e.name != "path" || e.attributes.at("class") != "xy") continue;
        // The data is read as pairs of a word and a number: "M12.5 7 L20 8" gives 12.5 and 20.
        // Reading stops at the first thing that does not fit this pattern, so a closing letter or
        // a curve would cut the list short without an error.
        std::istringstream d(e.attributes.at("d"));
        std::vector<double> xs;
        std::string point;  // "M12.5" or "L12.5", then the y coordinate
        double y = 0;
        while (d >> point >> y) xs.push_back(std::stod(point.substr(1)));
        paths.push_back(xs);
    }
    return paths;
}

// Out by 10000 pulses and back by 30000: the path turns at +10000.
TEST(ConsolePlot, TheXYPathKeepsAReversal) {
    const TempDir tmp;
    // The plots are written in one session on purpose: the first takes up all movement so far,
    // which leaves the second with nothing to draw.
    const ConsoleRun r = run_console(manual(),
                                     std::string(SETUP) +
                                         "pmove 0 1 10000\nwait 0 1\n"
                                         "pmove 0 1 -30000\nwait 0 1\n"
                                         "plot out.svg\n"
                                         "plot again.svg\n"
                                         "plot pair.svg --xy 3,4\n",
                                     tmp.path);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("plot: wrote " + tmp.path + "/out.svg (1 moving axis, 1 XY path, t "),
              std::string::npos)
        << r.out;
    // Nothing ran since: said so, and the files are still written.
    EXPECT_NE(r.out.find("plot: nothing moved since the last plot; wrote " + tmp.path +
                         "/again.svg, empty"),
              std::string::npos)
        << r.out;
    const auto paths = xy_paths(read_file(tmp.path + "/out.svg"));
    // Must end the test on failure, since paths[0] is read next.
    ASSERT_EQ(paths.size(), 1u);
    const std::vector<double>& xs = paths[0];
    // A path with a reversal needs at least its start, its turning point and its end; a plot that
    // joined just the ends would have two.
    ASSERT_GE(xs.size(), 3u);
    // x grows with the position of axis 1, so the largest x is the turn at +10000. The turn
    // belongs to both halves, hence turn + 1 as the end of the first: x may not fall before it nor
    // rise after it.
    const auto turn = std::max_element(xs.begin(), xs.end());
    EXPECT_TRUE(std::is_sorted(xs.begin(), turn + 1));
    EXPECT_TRUE(std::is_sorted(turn, xs.end(), std::greater<>()));
    // 0 -> +10000 -> -20000: the span out is a third of the span back.
    EXPECT_NEAR((*turn - xs.front()) / (*turn - xs.back()), 1.0 / 3, 1e-3);
    // The second plot is a readable SVG file without any XY path, not a missing file.
    EXPECT_TRUE(xy_paths(read_file(tmp.path + "/again.svg")).empty());
}

// The demo homes axis 1 in the minus direction before any other move: the
// only time its x goes below its start.
TEST(ConsolePlot, TheDemoPlotShowsTheHomingMove) {
    const TempDir tmp;
    const ConsoleRun r =
        run_console({"--manual", KMC_SOURCE_DIR "/examples/demo.kmc"}, "", tmp.path);
    // Ends the test when the demo fails, as its plot might then not exist.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto paths = xy_paths(read_file(tmp.path + "/demo.svg"));
    ASSERT_EQ(paths.size(), 1u);
    // The margin of 10 is in units of the drawing, not pulses, so a small rounding difference at
    // the start does not pass for the homing move.
    EXPECT_LT(*std::min_element(paths[0].begin(), paths[0].end()), paths[0].front() - 10);
}

}  // namespace
}  // namespace kmc::console::test
