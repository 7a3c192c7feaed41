#include "lineinput.h"

#include <cstdlib>
#include <cstring>

#ifdef KMC_CONSOLE_LIBEDIT
#include <editline/readline.h>
#endif

namespace kmc::console {
namespace {

#ifdef KMC_CONSOLE_LIBEDIT
std::vector<std::string> g_words;

char* next_word(const char* text, int state) {
    static std::size_t i;
    if (state == 0) i = 0;
    const std::size_t n = std::strlen(text);
    while (i < g_words.size()) {
        const std::string& w = g_words[i++];
        if (w.compare(0, n, text) == 0) return strdup(w.c_str());
    }
    return nullptr;
}

char** complete(const char* text, int start, int) {
    rl_attempted_completion_over = 1;
    return start == 0 ? rl_completion_matches(text, next_word) : nullptr;
}
#endif

}  // namespace

LineInput::LineInput(std::FILE* in, bool terminal, std::vector<std::string> words)
    : in_(in), editing_(false) {
#ifdef KMC_CONSOLE_LIBEDIT
    if (terminal && in == stdin) {
        editing_ = true;
        g_words = std::move(words);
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
    (void)words;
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
    if (c == EOF && std::ferror(in_) != 0) {
        std::clearerr(in_);  // a read interrupted by Ctrl-C
        return std::nullopt;
    }
    if (c == EOF && s.empty()) return std::nullopt;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

}  // namespace kmc::console
