// Lines typed at a terminal, with editing, history and completion of the
// command names when the console is built with libedit; plain lines from a
// pipe or a file otherwise.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kmc::console {

class LineInput {
public:
    // What Tab offers for the word under the cursor, given the line before it.
    using Completer =
        std::function<std::vector<std::string>(std::string_view before, std::string_view word)>;

    LineInput(std::FILE* in, bool terminal, Completer completer);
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
