// Reading a command line: words, and numbers checked against the type of
// the argument they are for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "functions.h"

namespace kmc::console {

// The words of a line. Blanks, commas and parentheses separate words, so
// `pmove 0 1 100` and `pmove(0, 1, 100)` read alike; a word starting with
// '#' ends the line.
std::vector<std::string_view> split_words(std::string_view line);

// Reads `word` as a value of type `t` into `out`. Integers are decimal or
// 0x hexadecimal with an optional sign; a 32-bit signed argument also takes
// a hexadecimal bit pattern up to 0xFFFFFFFF. Returns the problem, or
// nothing when the word is a valid value.
std::optional<std::string> parse_value(std::string_view word, Type t, Value& out);

// A plain integer or real for the console's own commands.
std::optional<std::string> parse_int(std::string_view word, int64_t min, int64_t max, int64_t& out);
std::optional<std::string> parse_real(std::string_view word, double& out);

}  // namespace kmc::console
