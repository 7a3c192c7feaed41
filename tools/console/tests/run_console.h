// Runs kmc2615-console as its users do, with a script or lines on its
// standard input, and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace kmc::console::test {

struct ConsoleRun {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out, err;
};

// Runs the console with `args` in `dir` (a fresh temporary folder when
// empty), `input` on its standard input.
ConsoleRun run_console(const std::vector<std::string>& args, const std::string& input = "",
                       const std::string& dir = "");

// The same, and once the console has printed `text` on its standard
// output a SIGINT, as Ctrl-C sends it.
ConsoleRun run_console_interrupted(const std::vector<std::string>& args, const std::string& text,
                                   const std::string& dir, const std::string& input = "");

// A fresh temporary folder, removed with everything in it at the end of
// the scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

// Writes `text` to `path`.
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);

// The options of a run on the simulated card's manual clock.
inline std::vector<std::string> manual() {
    return {"--manual"};
}

// Axis 1 of card 0 at 10000 pulses/s (range 800000, speed 1000) from 1000
// pulses/s.
inline constexpr const char* SETUP =
    "kmc2615_initial\n"
    "set_range 0 1 800000\n"
    "set_startv 0 1 100\n"
    "set_speed 0 1 1000\n"
    "set_acc 0 1 80\n";

// The lines of `text`.
std::vector<std::string> lines(const std::string& text);

}  // namespace kmc::console::test
