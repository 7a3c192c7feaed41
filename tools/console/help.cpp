/*
 * Lays out the console's help text in indented columns and writes it to a stream. Its data comes
 * from the tables in reference.inc, compiled into the unnamed namespace, and from the function
 * table behind find_function, and the two are joined by function name. The look-ups scan those
 * tables from the front and yield pointers or views into them. Text passes through wrap, which
 * breaks it into lines, and then through put. For two-column output a block is wrapped with a
 * blank margin, and the margin of its first line is then overwritten with the heading.
 */
#include "help.h"

#include <algorithm>

#include "text.h"

namespace kmc::console {
namespace {

#include "reference.inc"

void put(std::FILE* out, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) std::fprintf(out, "%s\n", l.c_str());
}

// "pmove card axis pulses", "get_status card axis -> status".
std::string signature(const Function& f) {
    // Parameters go to one of two lists by type, each keeping the declared order, so a result
    // declared between two inputs still prints after the arrow. Without results there is no arrow.
    std::string in, results;
    for (std::size_t i = 0; i < f.arity; ++i) {
        std::string& s = is_output(f.types[i]) ? results : in;
        if (!s.empty()) s += ' ';
        s += f.params[i];
    }
    std::string text(f.name);
    if (!in.empty()) text += cat(" ", in);
    if (!results.empty()) text += cat(" -> ", results);
    return text;
}

}  // namespace

std::span<const ReferenceGroup> reference_groups() {
    return REFERENCE_GROUPS;
}

std::span<const ReferenceEntry> reference() {
    return REFERENCE;
}

std::span<const ReferenceConstant> reference_constants() {
    return REFERENCE_CONSTANTS;
}

std::optional<std::string_view> constant_value(std::string_view name) {
    for (const ReferenceConstant& c : REFERENCE_CONSTANTS)
        if (c.name == name) return c.value;
    return std::nullopt;
}

const ReferenceEntry* reference_of(std::string_view function) {
    for (const ReferenceEntry& e : REFERENCE)
        if (e.name == function) return &e;
    return nullptr;
}

const ReferenceGroup* find_group(std::string_view key) {
    for (const ReferenceGroup& g : REFERENCE_GROUPS)
        if (g.key == key) return &g;
    return nullptr;
}

// Fills each line greedily. With first 0, rest 2 and width 5, "aa bb cc" gives "aa bb" (2 + 1 + 2
// is not over 5) and then "  cc". Runs of blanks in the text collapse to one.
std::vector<std::string> wrap(std::string_view text, std::size_t first, std::size_t rest,
                              std::size_t width) {
    std::vector<std::string> lines;
    std::string line(first, ' ');
    // Tracks whether the line holds a word yet, since its length also counts the indent. An
    // overlong word is therefore put on an empty line as it is, instead of pushing out a line of
    // blanks first.
    bool empty = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        // After the last word find gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        if (!empty && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.assign(rest, ' ');
            empty = true;
        }
        if (!empty) line += ' ';
        line += word;
        empty = false;
        at = end;
    }
    // Text without words still yields one line, the indent alone. Callers rely on this when they
    // take lines.front() and overwrite its margin.
    if (!empty || lines.empty()) lines.push_back(line);
    return lines;
}

void help_overview(std::FILE* out, std::span<const CommandHelp> commands) {
    put(out, wrap("Call a function by name with its arguments, as pmove(0, 1, 1000) or with "
                  "blanks between the words. Results delivered through pointers are printed, not "
                  "typed. help FAMILY lists a family, help NAME tells one function or command.",
                  0, 0));
    std::fprintf(out, "\nFunctions by family:\n");
    for (const ReferenceGroup& g : REFERENCE_GROUPS) {
        std::string names = cat(g.title, ":");
        for (const ReferenceEntry& e : REFERENCE)
            if (e.group == g.key) names += cat(" ", e.name);
        std::string head = cat("  ", g.key);
        // Pads the key to the margin of 12 that wrap leaves: "  modes" has 7 characters and gets 5
        // blanks. A key over 10 characters would be cut here, and one of exactly 10 would touch
        // the title.
        head.resize(12, ' ');
        std::vector<std::string> lines = wrap(names, 12, 12);
        lines.front().replace(0, 12, head);
        put(out, lines);
    }
    std::fprintf(out, "\nConsole commands:\n");
    for (const CommandHelp& c : commands) help_command(out, c);
    std::fprintf(out,
                 "\nNumbers: decimal, 0x hexadecimal, or a named constant (KMC_LOGIC_HIGH);\n"
                 "seconds as decimals. # starts a comment.\n");
}

void help_group(std::FILE* out, const ReferenceGroup& g) {
    std::fprintf(out, "%.*s (help NAME tells one)\n", static_cast<int>(g.title.size()),
                 g.title.data());
    for (const ReferenceEntry& e : REFERENCE) {
        if (e.group != g.key) continue;
        const Function* f = find_function(e.name);
        // The signature and summary come from the function table, so a reference entry with no row
        // there is passed over.
        if (!f) continue;
        put(out, wrap(signature(*f), 2, 6));
        put(out, wrap(f->summary, 6, 6));
    }
}

void help_function(std::FILE* out, const Function& f) {
    // May be null. The text then falls back to the table's own summary and the type names of the
    // arguments.
    const ReferenceEntry* e = reference_of(f.name);
    put(out, wrap(signature(f), 0, 4));
    if (e) {
        if (const ReferenceGroup* g = find_group(e->group))
            put(out, wrap(cat("(", g->title, "; help ", g->key, ")"), 2, 2));
        put(out, wrap(e->brief, 2, 2));
    } else {
        put(out, wrap(f.summary, 2, 2));
    }
    // The arguments in a column as wide as the longest name.
    std::size_t name_width = std::string_view("returns").size();
    // A result is printed with "-> " before its name, hence 3 more. For card, axis and a result
    // status the width is 9, from "-> status", and the text starts after an indent of 2 + 9 + 2 =
    // 13.
    for (std::size_t i = 0; i < f.arity; ++i)
        name_width = std::max(name_width, f.params[i].size() + (is_output(f.types[i]) ? 3 : 0));
    const std::size_t indent = 2 + name_width + 2;
    auto column = [&](std::string name, std::string_view text) {
        name.resize(name_width, ' ');
        std::vector<std::string> lines = wrap(text, indent, indent);
        // The padded name with two blanks on either side is exactly indent characters long, so the
        // text does not shift and its further lines stay aligned.
        lines.front().replace(0, indent, cat("  ", name, "  "));
        put(out, lines);
    };
    for (std::size_t i = 0; i < f.arity; ++i) {
        std::string_view text = type_name(f.types[i]);
        if (e) {
            // Slots of the array that the entry leaves unfilled have empty names. They match no
            // parameter, because the function table stores only nonempty names.
            for (const ReferenceParam& p : e->params)
                if (p.name == f.params[i]) text = p.text;
        }
        if (is_output(f.types[i])) {
            column(cat("-> ", f.params[i]), text);
        } else {
            column(std::string(f.params[i]), text);
        }
    }
    if (e && !e->returns.empty()) column("returns", e->returns);
}

void help_command(std::FILE* out, const CommandHelp& c) {
    constexpr std::size_t COLUMN = 28;
    // The 4 are two blanks before the usage and at least two after it. "wait CARD AXIS [TIMEOUT]"
    // has 24 characters and just fits; a longer usage gets lines of its own, with the summary
    // below.
    if (c.usage.size() + 4 <= COLUMN) {
        std::string usage = cat("  ", c.usage);
        usage.resize(COLUMN, ' ');
        std::vector<std::string> lines = wrap(c.summary, COLUMN, COLUMN);
        lines.front().replace(0, COLUMN, usage);
        put(out, lines);
        return;
    }
    put(out, wrap(c.usage, 2, 6));
    put(out, wrap(c.summary, 6, 6));
}

}  // namespace kmc::console
