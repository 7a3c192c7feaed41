// `help`: the functions by family and one function with the meaning and
// units of its arguments, from the reference documentation of kmc2615.h
// (extracted at build time by reference.cmake), and the console's commands.
// Every line fits 80 columns. The named constants of kmc2615const.h come
// the same way.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "functions.h"

namespace kmc::console {

struct ReferenceParam {
    std::string_view name, text;
};

// What the reference says of a function.
struct ReferenceEntry {
    std::string_view name;
    std::string_view group;  // the family's key
    std::string_view brief;  // its first paragraph
    ReferenceParam params[MAX_PARAMS];
    std::string_view returns;
};

// A family of functions: "modes", "Mode settings".
struct ReferenceGroup {
    std::string_view key, title;
};

// A named constant of kmc2615const.h with a plain number for its value.
struct ReferenceConstant {
    std::string_view name, value;
};

std::span<const ReferenceGroup> reference_groups();
std::span<const ReferenceConstant> reference_constants();
// The value of the constant called `name` ("KMC_LOGIC_HIGH" -> "1"), or
// nothing.
std::optional<std::string_view> constant_value(std::string_view name);
std::span<const ReferenceEntry> reference();
const ReferenceEntry* reference_of(std::string_view function);
const ReferenceGroup* find_group(std::string_view key);

// `text` in lines of at most `width` columns, the first indented by
// `first`, the others by `rest` blanks; a word longer than a line stands
// alone on its line.
std::vector<std::string> wrap(std::string_view text, std::size_t first, std::size_t rest,
                              std::size_t width = 80);

// A console command for the help listing.
struct CommandHelp {
    std::string_view name, usage, summary;
};

// `help`: the families with their functions, and the console's commands.
void help_overview(std::FILE* out, std::span<const CommandHelp> commands);
// `help FAMILY`: each function of the family with its arguments and summary.
void help_group(std::FILE* out, const ReferenceGroup& group);
// `help NAME`: the function, its arguments with their meanings, its result.
void help_function(std::FILE* out, const Function& f);
// A command's usage and summary, wrapped.
void help_command(std::FILE* out, const CommandHelp& c);

}  // namespace kmc::console
