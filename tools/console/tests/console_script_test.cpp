// kmc2615-console driven as a program: lines on its input or a script
// file, on the simulated card and its manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "functions.h"
#include "help.h"
#include "kmc2615const.h"
#include "run_console.h"
#include "xml_check.h"

namespace kmc::console::test {
namespace {

// The words of `text`, counted.
std::map<std::string, int> word_counts(const std::string& text) {
    // Words are split at white space alone, so punctuation stays attached: "pmove," and "pmove"
    // are counted as two different words.
    std::map<std::string, int> n;
    std::istringstream words(text);
    std::string w;
    while (words >> w) ++n[w];
    return n;
}

TEST(ConsoleHelp, ListsEveryFunctionByFamilyWithin80Columns) {
    // One session asks for every help text: the overview, the help of sim and expect, each family,
    // each library function and the console's own commands. The names come from the tables of the
    // program, so a newly added function is covered without a change here.
    std::string input = "help\nsim help\nhelp expect\n";
    for (const ReferenceGroup& g : reference_groups()) input += "help " + std::string(g.key) + "\n";
    for (const Function& f : functions()) input += "help " + std::string(f.name) + "\n";
    for (const char* c : {"io", "wait", "sleep", "plot", "run", "quit"})
        input += "help " + std::string(c) + "\n";
    const ConsoleRun r = run_console(manual(), input);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Checks every line of every help text, so a long argument name or description that is not
    // wrapped fails here.
    for (const std::string& l : lines(r.out)) EXPECT_LE(l.size(), 80u) << l;

    // The overview names every function once, under its family.
    const ConsoleRun overview = run_console(manual(), "help\n");
    const auto words = word_counts(overview.out);
    for (const Function& f : functions()) {
        const auto w = words.find(std::string(f.name));
        // Needs the name as a word by itself exactly once: a function left out, listed under two
        // families, or printed with a comma attached fails.
        EXPECT_TRUE(w != words.end() && w->second == 1) << f.name;
    }
}

// help NAME gives each argument a line with its meaning from the reference
// documentation, results marked, and the result.
TEST(ConsoleHelp, TellsTheArgumentsOfAFunction) {
    const ConsoleRun r = run_console(manual(), "help get_stopdata\n");
    EXPECT_EQ(r.err, "");
    const auto out = lines(r.out);
    // Guards the fixed indices 0 to 2 below; how many lines follow depends on how the text wraps.
    ASSERT_GE(out.size(), 6u) << r.out;
    EXPECT_EQ(out[0], "get_stopdata card axis -> stopdata");
    EXPECT_EQ(out[1], "  (Position, speed and status; help readback)");
    const ReferenceEntry* e = reference_of("get_stopdata");
    ASSERT_NE(e, nullptr);
    // Two blanks of indent plus the first 20 characters of the description make 22. Comparing just
    // the start keeps the test independent of where the line breaks.
    EXPECT_EQ(out[2].substr(0, 22), "  " + std::string(e->brief.substr(0, 20)));
    // A column for the names, as wide as "-> stopdata", then the reference's text.
    std::vector<std::string> rows;
    // Picks the rows that start a new argument: text at column 2 and a gap of two blanks no later
    // than column 13, where "-> stopdata" ends (2 + 11). Continuation lines are indented further
    // and fail the first condition, and the title has no such gap. The length test comes first, so
    // that column 2 exists.
    for (const std::string& l : out)
        if (l.size() > 15 && l[2] != ' ' && l.find("  ", 2) <= 13) rows.push_back(l);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    // Each name is padded to 11 characters, the width of "-> stopdata", so that the 15 characters
    // compared below are 2 of indent, 11 of name and 2 of gap.
    const std::string names[] = {"card       ", "axis       ", "-> stopdata", "returns    "};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].substr(0, 15), "  " + names[i] + "  ");
        // The first three rows come from the reference's parameters, in their order, and the
        // fourth from its return text. The reference must therefore hold at least three parameters
        // for this function.
        const std::string_view text = i < 3 ? e->params[i].text : e->returns;
        // 12 characters are enough to tell the texts apart and stay clear of the wrapping at the
        // end of the row.
        EXPECT_EQ(rows[i].substr(15, 12), text.substr(0, 12)) << rows[i];
    }
}

TEST(ConsoleSession, PrintsResultsAndWhatPointersDelivered) {
    // Both ways to write a call are used, with parentheses and commas and with plain blanks; both
    // are echoed in the same form with parentheses.
    const ConsoleRun r = run_console(manual(),
                                     "kmc2615_initial\n"
                                     "get_lib_vision\n"
                                     "get_command_pos(0, 1)\n"
                                     "get_command_pos 7 1\n"
                                     "get_home_status 0 2\n");
    EXPECT_EQ(r.err, "");
    // Compares the whole output, so an extra line fails too. After a refused call the line ends
    // with the reason and shows no "pos =", since the variable was not filled.
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                "kmc2615_initial() = 1 (1 card found)",
                                "get_lib_vision() = 0, version = 1010 (10.10)",
                                "get_command_pos(0, 1) = 0, pos = 0",
                                // An invalid card: nothing is delivered.
                                "get_command_pos(7, 1) = 1 (invalid argument)",
                                "get_home_status(0, 2) = 0, driving = 0 (idle), home_state = 0 "
                                "(no error)",
                            }));
}

// The error is the start of the expected line, not all of it, which lets a case leave out text
// that follows, such as the range after "out of the 16-bit range".
struct BadInput {
    const char* line;
    const char* error;
};

// Each bad line gets one line on the error output, and the session goes on.
TEST(ConsoleSession, BadInputIsOneLineAndTheSessionGoesOn) {
    // No case runs kmc2615_initial first, so each of these errors must arise without a card. The
    // numbers sit right at the limits: 2147483648 is one above the largest 32-bit value,
    // -2147483649 one below the smallest, and 0x10000 one above the largest 16-bit value.
    const BadInput cases[] = {
        {"pmov 0 1 100", "error: unknown command 'pmov'; did you mean pmove?"},
        {"frobnicate", "error: unknown command 'frobnicate' (help lists the commands)"},
        {"pmove 0 1", "error: pmove: expects 3 arguments (card axis pulses), got 2"},
        {"pmove 0 1 2 3", "error: pmove: expects 3 arguments (card axis pulses), got 4"},
        {"get_command_pos 0 1 0", "error: get_command_pos: expects 2 arguments (card axis), got 3"},
        {"kmc2615_end 1", "error: kmc2615_end: expects 0 arguments, got 1"},
        {"pmove 0 1 ten", "error: pmove: pulses: 'ten' is not a number"},
        {"set_speed 0 1 KMC_FAST",
         "error: set_speed: value: 'KMC_FAST' is not a named constant of kmc2615const.h"},
        {"set_speed 0 1 2147483648",
         "error: set_speed: value: '2147483648' is out of the 32-bit range "
         "(-2147483648..2147483647)"},
        {"set_comp1 0 1 -2147483649",
         "error: set_comp1: value: '-2147483649' is out of the 32-bit"},
        {"GetPortVal 0x10000 2", "error: GetPortVal: port: '0x10000' is out of the 16-bit range"},
        {"symmetry_relative_move 0 1 100 10 100 fast 0 0",
         "error: symmetry_relative_move: acc_time: 'fast' is not a number"},
        {"run missing.kmc", "error: run: cannot open script 'missing.kmc': No such file"},
        {"wait 0", "error: wait: expects 2 or 3 arguments (CARD AXIS [TIMEOUT]), got 1"},
        {"wait 0 5", "error: wait: AXIS: '5' is out of range (1..4)"},
        {"sim input 0 1 lmt 0", "error: sim input: INPUT: unknown input 'lmt'"},
        {"sim warp 9", "error: sim: unknown command 'warp'"},
        {"plot", "error: plot: expects a FILE.svg (plot FILE.svg [--xy X,Y])"},
        {"plot demo.kmc", "error: plot: 'demo.kmc' does not end in .svg (plot writes SVG)"},
        {"plot a.svg --xy 3", "error: plot: --xy expects two axes, as in --xy 3,4"},
        {"plot a.svg --xy 3,3", "error: plot: --xy names one axis twice"},
        {"plot a.svg b.svg", "error: plot: one FILE.svg at a time ('a.svg', 'b.svg')"},
    };
    for (const BadInput& c : cases) {
        // The echo behind the bad line shows that the session still takes commands. A fresh
        // console for each case keeps the exit status of one from hiding that of another.
        const ConsoleRun r = run_console(manual(), std::string(c.line) + "\necho after\n");
        const auto err = lines(r.err);
        // Must end the test if there is no line, as err[0] is read next.
        ASSERT_EQ(err.size(), 1u) << c.line << "\n" << r.err;
        EXPECT_EQ(err[0].rfind(c.error, 0), 0u) << c.line << "\n" << err[0];
        // Equality, not a search: the bad line itself may print nothing on the normal output.
        EXPECT_EQ(r.out, "after\n") << c.line;
        // The echo that succeeds afterwards does not clear the failure from the exit status.
        EXPECT_EQ(r.status, 1) << c.line;
    }
}

TEST(ConsoleScript, StopsAtItsFirstErrorNamingTheLine) {
    const TempDir tmp;
    const std::string& dir = tmp.path;
    write_file(dir + "/s.kmc",
               "# a script\n"
               "echo one\n"
               "\n"
               "pmove 0 1\n"
               "echo two\n");
    const ConsoleRun r = run_console({"--manual", "s.kmc"}, "", dir);
    // The closing summary goes to the normal output and the error to the error output. No call
    // counts as refused, because pmove lacks an argument and is turned down before the library is
    // called.
    EXPECT_EQ(r.out, "one\ns.kmc: stopped at line 4: 0 checks passed, no call refused\n");
    EXPECT_EQ(r.err, "s.kmc:4: error: pmove: expects 3 arguments (card axis pulses), got 2\n");
    EXPECT_EQ(r.status, 1);
}

TEST(ConsoleScript, AScriptRunsOtherScriptsAndQuitEndsAll) {
    const TempDir tmp;
    const std::string& dir = tmp.path;
    // The status 3 is unlike the 0 and 1 that a run gives by itself, so it can come from nowhere
    // but this quit.
    write_file(dir + "/inner.kmc", "echo inner\nquit 3\necho not reached\n");
    write_file(dir + "/outer.kmc", "echo outer\nrun inner.kmc\necho not reached either\n");
    const ConsoleRun r = run_console({"--manual", "outer.kmc"}, "", dir);
    // A quit inside the inner script ends the outer one as well. There is a single summary, in the
    // name of the script that was started, and it gives the place of the quit in the inner file.
    EXPECT_EQ(r.out,
              "outer\ninner\nouter.kmc: quit at inner.kmc:2: 0 checks passed, no call refused\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 3);
}

// A script ends with a line that counts its checks and names the calls
// the library refused, with where they are.
TEST(ConsoleScript, ClosesWithASummaryOfChecksAndRefusedCalls) {
    const TempDir tmp;
    const std::string& dir = tmp.path;
    // The check expects the refusal, and the call is still listed as refused in the summary:
    // testing for a result of 1 does not excuse it.
    write_file(dir + "/inner.kmc", "set_speed 0 7 1\nexpect result == 1\n");
    write_file(dir + "/outer.kmc",
               "kmc2615_initial\n"
               "expect result == 1\n"
               "pmove 0 9 100\n"
               "run inner.kmc\n"
               "expect result == 1\n"
               "expect pos 0 1 == 5\n"
               "echo not reached\n");
    const ConsoleRun r = run_console({"--manual", "outer.kmc"}, "", dir);
    EXPECT_EQ(r.status, 1);
    // back() on an empty vector is undefined, so the test has to end here when nothing was
    // printed.
    ASSERT_FALSE(lines(r.out).empty()) << r.out;
    EXPECT_EQ(lines(r.out).back(),
              "outer.kmc: stopped at line 6: 3 checks passed, 1 failed, 2 calls refused: "
              "pmove (line 3), set_speed (inner.kmc:1)");

    // kmc2615_initial returns 1 too, but as its count of cards, so it must not be listed as a
    // refused call. This run also covers the singular "1 check".
    write_file(dir + "/ok.kmc", "kmc2615_initial\nexpect result == 1\n");
    const ConsoleRun ok = run_console({"--manual", "ok.kmc"}, "", dir);
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out,
              "kmc2615_initial() = 1 (1 card found)\n"
              "ok.kmc: done: 1 check passed, no call refused\n");
}

// --version and --help, and the paths docs/console.md shows: those of a
// build folder (the demo's or one made by hand).
TEST(ConsoleScript, TellsItsVersionAndWhatMovesTheManualClock) {
    const ConsoleRun v = run_console({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "kmc2615-console " + std::to_string(KMC_VERSION_MAJOR) + "." +
                         std::to_string(KMC_VERSION_MINOR) + "\n");
    EXPECT_EQ(v.err, "");
    const ConsoleRun h = run_console({"--help"});
    // Holds the line break and the indent of the help text, so rewrapping that paragraph fails
    // here even when its words stay the same.
    EXPECT_NE(h.out.find("'sim advance', 'sleep'\n                  and 'wait'"), std::string::npos)
        << h.out;
}

TEST(ConsoleDocs, TheProgramPathsAreThoseOfABuildFolder) {
    const std::string doc = read_file(KMC_SOURCE_DIR "/docs/console.md");
    const std::string console = KMC_CONSOLE;
    // Counts the paths that were checked, so that the test cannot pass just because the document
    // no longer names the program.
    int paths = 0;
    for (std::size_t at = doc.find("build/"); at != std::string::npos;
         at = doc.find("build/", at + 1)) {
        // A path ends at a blank, a line break or a backtick. At the very end of the document
        // there may be none of these; substr then takes all that is left.
        const std::size_t end = doc.find_first_of(" \n`", at);
        const std::string path = doc.substr(at, end - at);
        // Other paths under build/ are passed over without being counted.
        if (!path.ends_with("/kmc2615-console")) continue;
        ++paths;
        // build/<folder>/tools/console/kmc2615-console: the part below the
        // build folder is where every build puts the console.
        const std::size_t below = path.find('/', path.find('/') + 1);
        // A path with no folder below build/ has no second slash, and substr would throw on that
        // position.
        ASSERT_NE(below, std::string::npos) << path;
        const std::string in_tree = path.substr(below);
        EXPECT_TRUE(console.ends_with(in_tree)) << path << " is not where a build puts " << console;
    }
    EXPECT_GT(paths, 0);
}

TEST(ConsoleScript, AMissingScriptFileIsReported) {
    const ConsoleRun r = run_console({"--manual", "nowhere.kmc"});
    EXPECT_EQ(r.err, "kmc2615-console: cannot open script 'nowhere.kmc': no such file\n");
    EXPECT_EQ(r.out, "");
    // A script from the command line that cannot be opened ends with 2, as bad options do; a
    // failed run inside a session, such as "run missing.kmc", ends with 1.
    EXPECT_EQ(r.status, 2);
}

TEST(ConsoleScript, BadOptionsAreReported) {
    // A rate of 0 is refused, and so is a manual clock together with a real card.
    EXPECT_EQ(run_console({"--rate", "0"}).status, 2);
    EXPECT_EQ(run_console({"--hardware", "--manual"}).status, 2);
    const ConsoleRun r = run_console({"--library", "/nonexistent/libkmc2615sim.so"});
    EXPECT_EQ(r.status, 2);
    // A library that cannot be loaded is reported in one line, whatever the loader adds to it.
    EXPECT_EQ(lines(r.err).size(), 1u);
    EXPECT_NE(r.err.find("cannot load /nonexistent/libkmc2615sim.so"), std::string::npos);
}

}  // namespace
}  // namespace kmc::console::test

namespace kmc::console::test {
namespace {

// The lines of `text` after the time column of a trace dump.
std::vector<std::string> untimed(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines(text)) {
        // Skips the blanks that pad the time, then cuts behind the first double blank after it, so
        // a row "   0.5  WR6 <- 0x1200" becomes "WR6 <- 0x1200". A line without a double blank,
        // such as "trace: 7 accesses", is kept whole.
        const auto at = l.find("  ", l.find_first_not_of(' '));
        out.push_back(at == std::string::npos ? l : l.substr(at + 2));
    }
    return out;
}

TEST(ConsoleSim, TraceDumpIsInTheCardsNotation) {
    const ConsoleRun r = run_console(manual(),
                                     "kmc2615_initial\n"
                                     "sim trace on\n"
                                     "pmove 0 1 10000\n"
                                     "sim trace dump\n"
                                     "sim trace dump\n");
    EXPECT_EQ(r.err, "");
    const auto out = untimed(r.out);
    // 11 lines: the results of kmc2615_initial and pmove, then seven accesses, their count, and
    // the count of the second dump. "sim trace on" prints nothing.
    ASSERT_EQ(out.size(), 11u) << r.out;
    // Starts behind the two results. A 32-bit value is written in halves before its command goes
    // to WR0, the low one in WR6 and the high one in WR7: 0x007A x 65536 + 0x1200 = 7995392 + 4608
    // = 8000000, and 0x2710 = 10000.
    EXPECT_EQ(std::vector<std::string>(out.begin() + 2, out.end()),
              (std::vector<std::string>{
                  "WR6 <- 0x1200", "WR7 <- 0x007A", "WR0 <- 0x0100",  // range 8000000
                  "WR6 <- 0x2710", "WR7 <- 0x0000", "WR0 <- 0x0106",  // 10000 pulses
                  "WR0 <- 0x0120",                                    // drive, plus
                  "trace: 7 accesses",
                  "trace: 0 accesses",  // a dump empties the record
              }));
}

TEST(ConsoleSim, WaitMovesTheManualClockUntilTheAxisIsIdle) {
    const ConsoleRun r = run_console(manual(), std::string(SETUP) +
                                                   "pmove 0 1 -10000\n"
                                                   "wait 0 1\n"
                                                   "get_command_pos 0 1\n"
                                                   "get_status 0 1\n"
                                                   "wait 0 1\n");
    EXPECT_EQ(r.err, "");
    const auto out = lines(r.out);
    // SETUP prints five lines and the commands here five more, so the pmove is out[5] and the
    // first wait out[6].
    ASSERT_EQ(out.size(), 10u) << r.out;
    // 10000 pulses, about a second at 10000 pulses/s.
    EXPECT_EQ(out[6].rfind("wait 0 1: done, 10000/10000 pulses, pos -10000, t 1.", 0), 0u)
        << out[6];
    EXPECT_EQ(out[7], "get_command_pos(0, 1) = 0, pos = -10000");
    EXPECT_EQ(out[8], "get_status(0, 1) = 0, status = 0 (idle)");
    // Nothing under way: done at once.
    EXPECT_EQ(out[9].rfind("wait 0 1: done, pos -10000, t 1.", 0), 0u) << out[9];
}

TEST(ConsoleSim, WaitGivesUpOnADriveThatDoesNotEnd) {
    // The move has no end of its own, so the wait can finish just by its limit of 0.5 s of virtual
    // time. Giving up does not stop the axis: without the sudden_stop it would still drive when
    // the session ends, and the console would report that on the error output as well.
    const ConsoleRun r = run_console(manual(), std::string(SETUP) +
                                                   "continue_move 0 1 0\n"
                                                   "wait 0 1 0.5\n"
                                                   "sudden_stop 0 1\n"
                                                   "wait 0 1\n");
    EXPECT_EQ(r.err, "error: wait: card 0 axis 1 still drives after 0.5 s\n");
    // The wait that failed does not end the session: the stop is still carried out, and the wait
    // after it finds the axis idle. The line break before sudden_stop ties both to the start of a
    // line.
    EXPECT_NE(r.out.find("\nsudden_stop(0, 1) = 0\nwait 0 1: done"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
}

TEST(ConsoleSim, InputsChangeNowOrLater) {
    // The first read of LMT+ comes at once and must still see the old state, since the change is
    // due 0.1 s later and the clock does not move by itself. The advance of 0.2 s carries it past
    // that moment. IN3 is read as its level, while LMT+ at level 0 reads as 1.
    const ConsoleRun r = run_console(manual(),
                                     "kmc2615_initial\n"
                                     "sim input 0 2 in3 0\n"
                                     "read_bit 0 26\n"  // IN3 of axis 2: RR4 bit 11
                                     "sim input 0 1 lmt+ 0 after 0.1\n"
                                     "read_bit 0 0\n"  // LMT+ of axis 1, active low
                                     "sim advance 0.2\n"
                                     "read_bit 0 0\n"
                                     "sim time\n");
    EXPECT_EQ(r.err, "");
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 5u) << r.out;
    // The time line is left out here and compared by its start below, as its last digits vary.
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4),
              (std::vector<std::string>{
                  "kmc2615_initial() = 1 (1 card found)",
                  "read_bit(0, 26) = 0 (axis 2 IN3 low)",
                  "read_bit(0, 0) = 0 (axis 1 LMT+ inactive)",
                  "read_bit(0, 0) = 1 (axis 1 LMT+ active)",
              }));
    // The clock ran for a moment before the console stopped it.
    EXPECT_EQ(out[4].rfind("t = 0.200", 0), 0u) << out[4];
    EXPECT_NE(out[4].find(" s (manual clock)"), std::string::npos) << out[4];
}

}  // namespace
}  // namespace kmc::console::test

namespace kmc::console::test {
namespace {

// The README's demo on the manual clock: where the axes end, what the
// outputs show, and the plot it writes.
TEST(ConsoleDemo, RunsOnTheManualClock) {
    const TempDir tmp;
    const std::string& dir = tmp.path;
    const ConsoleRun r = run_console({"--manual", KMC_SOURCE_DIR "/examples/demo.kmc"}, "", dir);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.status, 0) << r.out;
    // Outputs 0 (GEN0), 3 (GEN4) and 13 (axis 1 OUT0) on, then 3 off.
    const std::string gen_on = "          0:1    1:0    2:0   12:0    3:1    4:0    5:0   17:0";
    // Differs from gen_on in the cell of output 3 alone. The same change shows in WR4, where bit 4
    // goes out: 0x0011 becomes 0x0001. The row of axis 1 stays as it was, as output 13 is not
    // touched.
    const std::string gen_off = "          0:1    1:0    2:0   12:0    3:0    4:0    5:0   17:0";
    const std::string axis1 = "axis 1   13:1   14:0   15:0   16:0";
    // Every step in order: after homing, the trapezoid, the S-curve, the
    // line back, the circle, the compare-triggered move, the outputs.
    const std::vector<std::string> steps = {
        "kmc2615_initial() = 1 (1 card found)",
        "get_home_status(0, 1) = 0, driving = 0 (idle), home_state = 0 (no error)",
        "get_command_pos(0, 1) = 0, pos = 0",
        "get_command_pos(0, 1) = 0, pos = 30000",
        "get_command_pos(0, 2) = 0, pos = 20000",
        "get_command_pos(0, 1) = 0, pos = 0",
        "get_command_pos(0, 2) = 0, pos = 0",
        "get_command_pos(0, 1) = 0, pos = 0",
        "get_command_pos(0, 2) = 0, pos = 0",
        "get_command_pos(0, 1) = 0, pos = 30000",
        "get_command_pos(0, 2) = 0, pos = 10000",
        gen_on,
        axis1,
        "registers: WR4 0x0011; WR3 bits 8-11 of axes 1-4: 0x1 0x0 0x0 0x0",
        "get_out(0, 0) = 1 (GEN0 on)",
        "get_out(0, 3) = 0 (GEN4 off)",
        "get_out(0, 13) = 1 (axis 1 OUT0 on)",
        gen_off,
        axis1,
        "registers: WR4 0x0001; WR3 bits 8-11 of axes 1-4: 0x1 0x0 0x0 0x0",
    };
    // Keeps the output lines that appear in the list, in the order printed and with repeats, so
    // the comparison covers order and count. A wrong position is in no listed line; it is dropped
    // here and shows up as a missing step.
    std::vector<std::string> seen;
    for (const std::string& l : lines(r.out))
        if (std::find(steps.begin(), steps.end(), l) != steps.end()) seen.push_back(l);
    EXPECT_EQ(seen, steps) << r.out;
    // These are searched without regard to order and cut off before the time. The line from
    // (30000, 20000) back to the origin counts 30000, the pulses of its longer axis; the circle
    // ends where it began, so its count, not its position, proves that it ran.
    for (const char* wait : {
             "wait 0 1: done, 30000/30000 pulses, pos 30000, t ",
             "wait 0 2: done, 20000/20000 pulses, pos 20000, t ",
             "wait 0 1: done, 30000/30000 pulses, pos 1:0 2:0, t ",  // the line
             "wait 0 1: done, 40000/40000 pulses, pos 1:0 2:0, t ",  // four radii each
         })
        EXPECT_NE(r.out.find(wait), std::string::npos) << wait << "\n" << r.out;
    EXPECT_NE(r.out.find("plot: wrote " + dir + "/demo.svg (2 moving axes"), std::string::npos)
        << r.out;

    std::vector<Element> elements;
    ASSERT_EQ(check_xml(read_file(dir + "/demo.svg"), elements), "");
    // Guards the look at the first element, which is the root of the file.
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].name, "svg");
    std::vector<std::string> speed_axes;
    int xy = 0;
    for (const Element& e : elements) {
        if (e.name != "path") continue;
        // Axis numbers are gathered in the order of the file, so the comparison below also fixes
        // that order. A path without a class makes at() throw and fails the test.
        if (e.attributes.at("class") == "speed") speed_axes.push_back(e.attributes.at("data-axis"));
        xy += static_cast<int>(e.attributes.at("class") == "xy");
    }
    // One speed curve for each axis that moved; axes 3 and 4 stood still and must not get one.
    EXPECT_EQ(speed_axes, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(xy, 1);
}

}  // namespace
}  // namespace kmc::console::test

namespace kmc::console::test {
namespace {

// On the build for a real card the table resolves just the same; what
// needs the simulator says so. No card is touched.
TEST(ConsoleHardware, LoadsTheRealBuildAndRefusesSimulatorCommands) {
    // get_lib_vision answers without a card, which shows that the library was loaded and its
    // functions found.
    const ConsoleRun r = run_console({"--hardware"},
                                     "get_lib_vision\n"
                                     "sim time\n"
                                     "plot x.svg\n"
                                     "wait 0 1\n");
    EXPECT_EQ(r.out, "get_lib_vision() = 0, version = 1010 (10.10)\n");
    // The refusals differ in kind: sim and plot can work with no real card at all, while wait is
    // allowed on one and fails because card 0 does not answer before kmc2615_initial has found it.
    EXPECT_EQ(lines(r.err), (std::vector<std::string>{
                                "error: sim: needs the simulated card (the console runs on a "
                                "real card)",
                                "error: plot: needs the simulated card (the console runs on a "
                                "real card)",
                                "error: wait: card 0 does not answer (kmc2615_initial found it?)",
                            }));
    EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace kmc::console::test
