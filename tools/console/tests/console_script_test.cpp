// kmc2615-console driven as a program: lines on its input or a script
// file, on the simulated card and its manual clock.
#include <gtest/gtest.h>

#include "functions.h"
#include "run_console.h"

namespace kmc::console::test {
namespace {

std::vector<std::string> manual() {
    return {"--manual"};
}

TEST(ConsoleSession, LoadsEveryFunctionOfTheLibrary) {
    const ConsoleRun r = run_console(manual(), "help\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    for (const Function& f : functions())
        EXPECT_NE(r.out.find("\n  " + std::string(f.name)), std::string::npos) << f.name;
}

TEST(ConsoleSession, PrintsResultsAndWhatPointersDelivered) {
    const ConsoleRun r = run_console(manual(),
                                     "kmc2615_initial\n"
                                     "get_lib_vision\n"
                                     "get_command_pos(0, 1)\n"
                                     "get_command_pos 7 1\n"
                                     "get_home_status 0 2\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                "kmc2615_initial() = 1",
                                "get_lib_vision() = 0, version = 1010",
                                "get_command_pos(0, 1) = 0, pos = 0",
                                // An invalid card: nothing is delivered.
                                "get_command_pos(7, 1) = 1",
                                "get_home_status(0, 2) = 0, driving = 0, home_state = 0",
                            }));
}

struct BadInput {
    const char* line;
    const char* error;
};

// Each bad line gets one line on the error output, and the session goes on.
TEST(ConsoleSession, BadInputIsOneLineAndTheSessionGoesOn) {
    const BadInput cases[] = {
        {"pmov 0 1 100", "error: unknown command 'pmov'; did you mean pmove?"},
        {"frobnicate", "error: unknown command 'frobnicate' (help lists the commands)"},
        {"pmove 0 1", "error: pmove: expects 3 arguments (card axis pulses), got 2"},
        {"pmove 0 1 2 3", "error: pmove: expects 3 arguments (card axis pulses), got 4"},
        {"get_command_pos 0 1 0", "error: get_command_pos: expects 2 arguments (card axis), got 3"},
        {"kmc2615_end 1", "error: kmc2615_end: expects 0 arguments, got 1"},
        {"pmove 0 1 ten", "error: pmove: pulses: 'ten' is not a number"},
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
        {"plot", "error: plot: expects 1 argument (FILE.svg), got 0"},
    };
    for (const BadInput& c : cases) {
        const ConsoleRun r = run_console(manual(), std::string(c.line) + "\necho after\n");
        const auto err = lines(r.err);
        ASSERT_EQ(err.size(), 1u) << c.line << "\n" << r.err;
        EXPECT_EQ(err[0].rfind(c.error, 0), 0u) << c.line << "\n" << err[0];
        EXPECT_EQ(r.out, "after\n") << c.line;
        EXPECT_EQ(r.status, 1) << c.line;
    }
}

TEST(ConsoleScript, StopsAtItsFirstErrorNamingTheLine) {
    const std::string dir = temp_dir();
    write_file(dir + "/s.kmc",
               "# a script\n"
               "echo one\n"
               "\n"
               "pmove 0 1\n"
               "echo two\n");
    const ConsoleRun r = run_console({"--manual", "s.kmc"}, "", dir);
    EXPECT_EQ(r.out, "one\n");
    EXPECT_EQ(r.err, "s.kmc:4: error: pmove: expects 3 arguments (card axis pulses), got 2\n");
    EXPECT_EQ(r.status, 1);
}

TEST(ConsoleScript, AScriptRunsOtherScriptsAndQuitEndsAll) {
    const std::string dir = temp_dir();
    write_file(dir + "/inner.kmc", "echo inner\nquit 3\necho not reached\n");
    write_file(dir + "/outer.kmc", "echo outer\nrun inner.kmc\necho not reached either\n");
    const ConsoleRun r = run_console({"--manual", "outer.kmc"}, "", dir);
    EXPECT_EQ(r.out, "outer\ninner\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 3);
}

TEST(ConsoleScript, AMissingScriptFileIsReported) {
    const ConsoleRun r = run_console({"--manual", "nowhere.kmc"});
    EXPECT_EQ(r.err, "kmc2615-console: cannot open script 'nowhere.kmc': no such file\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}

TEST(ConsoleScript, BadOptionsAreReported) {
    EXPECT_EQ(run_console({"--rate", "0"}).status, 2);
    EXPECT_EQ(run_console({"--hardware", "--manual"}).status, 2);
    const ConsoleRun r = run_console({"--library", "/nonexistent/libkmc2615sim.so"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines(r.err).size(), 1u);
    EXPECT_NE(r.err.find("cannot load /nonexistent/libkmc2615sim.so"), std::string::npos);
}

}  // namespace
}  // namespace kmc::console::test
