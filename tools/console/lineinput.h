// Lines typed at a terminal, with editing, history and completion of the
// command names when the console is built with libedit; plain lines from a
// pipe or a file otherwise.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kmc::console {

class LineInput {
public:
    // `words` lists what Tab completes at the start of a line.
    LineInput(std::FILE* in, bool terminal, std::vector<std::string> words);
    ~LineInput();
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;

    // The next line, or nothing at the end of the input or when Ctrl-C
    // interrupted the read (the line typed so far is dropped). `remember`
    // puts the line into the history.
    std::optional<std::string> read(const char* prompt, bool remember = true);

private:
    std::FILE* in_;
    bool editing_;
    std::string history_file_;
};

}  // namespace kmc::console
