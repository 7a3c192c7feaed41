// What Tab completes, from the words before the cursor: the names of the
// functions and commands at the start of a line, the sim commands after
// sim, the families and commands after help, the signal names where an
// input is named (sim input, expect input), the readings and comparisons
// of expect, file names after run and plot, and the named constants
// (KMC_...) for the arguments of a call and the operands of expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kmc::console {

struct CompletionWords {
    std::vector<std::string> commands;      // the functions and the console's commands
    std::vector<std::string> sim_commands;  // the words after "sim"
    std::vector<std::string> help_topics;   // the words after "help"
    std::vector<std::string> constants;     // named constants, for arguments
};

// The candidates for `word`, the partial word under the cursor, when
// `before` is the line before it. A directory ends in '/', so that the
// completion of a path can go on.
std::vector<std::string> completions(std::string_view before, std::string_view word,
                                     const CompletionWords& words);

}  // namespace kmc::console
