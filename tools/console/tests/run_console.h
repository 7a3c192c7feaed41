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

// The lines of `text`.
std::vector<std::string> lines(const std::string& text);

}  // namespace kmc::console::test
