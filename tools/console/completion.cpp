/*
 * Builds Tab candidates by position: the finished words before the cursor pick a branch, and the
 * partial word filters the names offered there. completions() takes the count of finished words as
 * the index of the one being typed, then passes each list to add_matching() or add_files(), which
 * append to one shared vector. Nothing is kept between calls. A candidate is the whole word, not
 * its missing tail, so paths keep the folder that was typed.
 */
#include "completion.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>

#include "names.h"
#include "parse.h"
#include "text.h"

namespace kmc::console {
namespace {

// An empty prefix matches every name, which is how Tab on an empty word lists them all. The casts
// are needed because std::tolower is undefined for the negative values a plain char can hold.
bool starts_with(std::string_view s, std::string_view prefix, bool any_case) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(prefix[i]);
        if (any_case ? std::tolower(a) != std::tolower(b) : a != b) return false;
    }
    return true;
}

// Keeps the order of `names` and appends the listed spelling, not the typed one, so with any_case
// a word in lower case yields the name as the table writes it.
void add_matching(std::vector<std::string>& out, std::string_view word, auto&& names,
                  bool any_case = false) {
    for (const auto& n : names) {
        const std::string_view name(n);
        if (starts_with(name, word, any_case)) out.emplace_back(name);
    }
}

std::vector<std::string_view> signal_names() {
    std::vector<std::string_view> names;
    for (const Signal& s : signals()) names.push_back(s.name);
    return names;
}

// The entries of the folder of `word` whose names continue it; folders with
// a '/' after them. `svg_only` keeps just folders and .svg files.
void add_files(std::vector<std::string>& out, std::string_view word, bool svg_only) {
    namespace fs = std::filesystem;
    const std::size_t slash = word.rfind('/');
    // The word "plots/ru" gives folder "plots/" and part "ru"; without a slash the folder is empty
    // and the current directory is searched.
    const std::string folder(slash == std::string_view::npos ? "" : word.substr(0, slash + 1));
    const std::string_view part = slash == std::string_view::npos ? word : word.substr(slash + 1);
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) return;
    std::vector<std::string> found;
    for (const fs::directory_entry& e : it) {
        const std::string name = e.path().filename().string();
        if (!starts_with(name, part, false)) continue;
        // Hidden files only when asked for by their dot.
        if (!name.empty() && name[0] == '.' && (part.empty() || part[0] != '.')) continue;
        const bool dir = e.is_directory(ec);
        if (!dir && svg_only && e.path().extension() != ".svg") continue;
        found.push_back(folder + name + (dir ? "/" : ""));
    }
    // Directory order is unspecified, so the new entries are sorted by themselves before they join
    // what `out` already holds.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

constexpr const char* READINGS[] = {
    "pos",   "actual",   "speed", "status",  "stopdata", "driving", "home",   "homeerror",
    "latch", "latchpos", "inp",   "inpstep", "input",    "output",  "result", "time"};
constexpr const char* COMPARISONS[] = {"==", "!=", "<", "<=", ">", ">=", "has", "lacks"};
constexpr const char* LEVELS[] = {"low", "high"};
constexpr const char* WHEN[] = {"at", "after"};
constexpr const char* TRACE[] = {"on", "off", "dump"};
constexpr const char* XY[] = {"--xy"};

bool is_number(std::string_view w) {
    int64_t v = 0;
    return !parse_int(w, INT32_MIN, INT32_MAX, v);
}

}  // namespace

std::vector<std::string> completions(std::string_view before, std::string_view word,
                                     const CompletionWords& words) {
    const std::vector<std::string_view> w = split_words(before);
    std::vector<std::string> out;
    if (w.empty()) {
        add_matching(out, word, words.commands);
        return out;
    }
    const std::string_view first = w[0];
    const std::size_t at = w.size();  // the index of the word completed
    if (first == "help" && at == 1) {
        add_matching(out, word, words.help_topics);
    } else if (first == "sim") {
        if (at == 1) add_matching(out, word, words.sim_commands);
        // In "sim input 0 2 " four words are finished, so `at` is 4 and a signal is due; the level
        // follows at 5, and "at" or "after" at 6.
        if (at == 4 && w[1] == "input") add_matching(out, word, signal_names(), true);
        if (at == 5 && w[1] == "input") add_matching(out, word, LEVELS);
        if (at == 6 && w[1] == "input") add_matching(out, word, WHEN);
        if (at == 2 && w[1] == "trace") add_matching(out, word, TRACE);
    } else if (first == "expect") {
        // After "input CARD" or "input CARD AXIS" a signal; elsewhere a
        // reading, a comparison or a name.
        const auto input = std::find(w.begin(), w.end(), "input");
        // Counts the words from "input" to the end, itself included: "expect input 0" gives 2,
        // "expect input 0 1" gives 3. With 3 the last word must be a number, or the signal is
        // already there and a comparison comes next.
        const auto after_input = input == w.end() ? 0 : w.end() - input;
        const auto output = std::find(w.begin(), w.end(), "output");
        const auto after_output = output == w.end() ? 0 : w.end() - output;
        if (after_input == 2 || (after_input == 3 && is_number(w.back()))) {
            add_matching(out, word, signal_names(), true);
        } else if (after_output == 2 || (after_output == 3 && is_number(w.back()))) {
            // GEN0..GEN15 after the card, OUT0..OUT3 after an axis.
            for (const Output& o : outputs()) {
                // At 2 only the card is given, so outputs with axis 0 pass; at 3 an axis is given
                // too, and the others pass. Several axes can yield the same name, hence the search
                // for duplicates below.
                if ((o.axis == 0) != (after_output == 2)) continue;
                const std::string name = cat(o.axis == 0 ? "GEN" : "OUT", std::to_string(o.line));
                if (starts_with(name, word, true) &&
                    std::find(out.begin(), out.end(), name) == out.end())
                    out.push_back(name);
            }
            // Shorter names go first, so that GEN2 comes before GEN10.
            std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
                return a.size() != b.size() ? a.size() < b.size() : a < b;
            });
        } else {
            add_matching(out, word, READINGS);
            add_matching(out, word, COMPARISONS);
            // Constants wait for a typed K, which keeps them out of the list for an empty word.
            if (word.starts_with("K")) add_matching(out, word, words.constants);
        }
    } else if (first == "run") {
        if (at == 1) add_files(out, word, false);
    } else if (first == "plot") {
        // Right after --xy the axis numbers are due, so no files are offered.
        if (at >= 1 && w.back() != "--xy") {
            add_files(out, word, true);
            add_matching(out, word, XY);
        }
    } else if (word.starts_with("K")) {
        // An argument of a call.
        add_matching(out, word, words.constants);
    }
    return out;
}

}  // namespace kmc::console
