// Building the console's lines of text.
#pragma once

#include <string>

namespace kmc::console {

// The parts one after the other: strings, string views, C strings, chars.
// Appending, rather than chaining operator+, keeps GCC's -Wrestrict quiet
// in optimised builds.
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string s;
    (s += ... += parts);
    return s;
}

}  // namespace kmc::console
