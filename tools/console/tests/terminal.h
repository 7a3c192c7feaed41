// The console at a terminal of its own: a detached tmux session on a
// private server, keys sent to it and the screen read back as text.
#pragma once

#include <string>
#include <vector>

#include "run_console.h"

namespace kmc::console::test {

class Terminal {
public:
    // Starts the console with `args` at a terminal of `cols` x `rows`, in
    // a fresh folder that is also its HOME (its history goes there), where
    // `files` (name, text) are written first.
    explicit Terminal(const std::vector<std::string>& args, int cols = 80, int rows = 24,
                      const std::vector<std::pair<std::string, std::string>>& files = {});
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Types `text` as it stands, then Enter.
    void line(const std::string& text);
    // Keys by tmux's names ("C-c", "Enter", "Up") or as literal text.
    void keys(const std::vector<std::string>& names);
    void text(const std::string& literal);
    // The screen as it shows now, one string per row.
    std::vector<std::string> screen() const;
    // Polls the screen until `pred` holds for it, for up to `seconds`.
    template <class Pred>
    bool wait_until(Pred pred, double seconds = 60) const;
    // Polls until a row of the screen contains `text`.
    bool wait_for(const std::string& text, double seconds = 60) const;
    const std::string& home() const { return home_.path; }
    // The console's process.
    int pid() const;

private:
    std::string tmux(const std::vector<std::string>& args) const;
    static void pause();

    TempDir home_;
    std::string socket_;
};

template <class Pred>
bool Terminal::wait_until(Pred pred, double seconds) const {
    for (double waited = 0; waited < seconds; waited += 0.05) {
        if (pred(screen())) return true;
        pause();
    }
    return pred(screen());
}

// The whole screen as one text, for failure messages.
std::string joined(const std::vector<std::string>& rows);

}  // namespace kmc::console::test
