#include "lineinput.h"

#include <cstdlib>
#include <cstring>

#ifdef KMC_CONSOLE_LIBEDIT
#include <editline/readline.h>
#endif

namespace kmc::console {
namespace {

#ifdef KMC_CONSOLE_LIBEDIT
LineInput::Completer g_completer;
std::vector<std::string> g_matches;

char* next_match(const char*, int state) {
    static std::size_t i;
    if (state == 0) i = 0;
    return i < g_matches.size() ? strdup(g_matches[i++].c_str()) : nullptr;
}

char** complete(const char* text, int start, int) {
    rl_attempted_completion_over = 1;
    g_matches =
        g_completer(std::string_view(rl_line_buffer, static_cast<std::size_t>(start)), text);
    // A folder is a step of a path: no blank after it.
    rl_completion_append_character =
        g_matches.size() == 1 && g_matches[0].ends_with('/') ? 0 : int{' '};
    return g_matches.empty() ? nullptr : rl_completion_matches(text, next_match);
}

// Words end at blanks, commas and parentheses, as the console reads them.
char g_word_breaks[] = " \t\n,()";
#endif

}  // namespace

LineInput::LineInput(std::FILE* in, bool terminal, Completer completer) : in_(in), editing_(false) {
#ifdef KMC_CONSOLE_LIBEDIT
    if (terminal && in == stdin) {
        editing_ = true;
        g_completer = std::move(completer);
        rl_completer_word_break_characters = g_word_breaks;
        rl_readline_name = "kmc2615-console";
        // The console's own handler takes Ctrl-C: libedit's would pass the
        // signal on to the whole process group.
        rl_catch_signals = 0;
        rl_attempted_completion_function = complete;
        using_history();
        if (const char* home = std::getenv("HOME")) {
            history_file_ = std::string(home) + "/.kmc2615_console_history";
            read_history(history_file_.c_str());
        }
    }
#else
    (void)terminal;
    (void)completer;
#endif
}

LineInput::~LineInput() {
#ifdef KMC_CONSOLE_LIBEDIT
    if (editing_ && !history_file_.empty()) {
        write_history(history_file_.c_str());
        history_truncate_file(history_file_.c_str(), 1000);
    }
#endif
}

std::optional<std::string> LineInput::read(const char* prompt, bool remember) {
#ifdef KMC_CONSOLE_LIBEDIT
    if (editing_) {
        char* line = readline(prompt);
        if (!line) return std::nullopt;
        std::string s(line);
        std::free(line);
        if (remember && s.find_first_not_of(" \t") != std::string::npos) add_history(s.c_str());
        return s;
    }
#else
    (void)remember;
#endif
    if (prompt && (*prompt != 0)) {
        std::fputs(prompt, stdout);
        std::fflush(stdout);
    }
    std::string s;
    int c;
    while ((c = std::fgetc(in_)) != EOF && c != '\n') s.push_back(static_cast<char>(c));
    if (c == EOF && (std::ferror(in_) != 0 || s.empty())) {
        // A read that Ctrl-C interrupted, or the end of the input: either
        // way the next read tries again (Ctrl-D at a terminal may be
        // followed by more lines).
        std::clearerr(in_);
        return std::nullopt;
    }
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

}  // namespace kmc::console
