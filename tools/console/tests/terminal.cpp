/*
 * Drives the console through tmux, where each action is a separate run of the tmux client against
 * a server with its own socket. The constructor prepares the folder and starts a detached session;
 * after that, keys go in through send-keys and the screen comes back through capture-pane. Client
 * output passes through one file in the home folder, which every call overwrites, so calls on one
 * Terminal must not overlap.
 */
#include "terminal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace kmc::console::test {

Terminal::Terminal(const std::vector<std::string>& args, int cols, int rows,
                   const std::vector<std::pair<std::string, std::string>>& files)
    : socket_(home_.path + "/.tmux-socket") {
    // The files and the configuration must exist before new-session, because tmux reads its
    // configuration when the server starts.
    for (const auto& [name, text] : files) write_file(home_.path + "/" + name, text);
    // The pane stays when the console ends, to be read.
    write_file(home_.path + "/.tmux.conf", "set-option -g remain-on-exit on\n");
    std::vector<std::string> start{"new-session", "-d",
                                   "-c",          home_.path,
                                   "-x",          std::to_string(cols),
                                   "-y",          std::to_string(rows),
                                   "env",         "HOME=" + home_.path,
                                   KMC_CONSOLE};
    start.insert(start.end(), args.begin(), args.end());
    // Several words: tmux runs the program itself, without a shell.
    tmux(start);
}

// Runs before the members are destroyed, so the socket is still there to reach the server.
Terminal::~Terminal() {
    tmux({"kill-server"});
}

std::string Terminal::tmux(const std::vector<std::string>& args) const {
    std::vector<std::string> argv_s{KMC_TMUX, "-S", socket_, "-f", home_.path + "/.tmux.conf"};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = home_.path + "/.tmux-out";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Error messages are dropped, so a failing command usually shows only as empty output.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
    }
    posix_spawn_file_actions_destroy(&fa);
    return read_file(out);
}

void Terminal::pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void Terminal::line(const std::string& text) {
    // With -l the text is typed literally, so a line reading "Up" is not taken for the arrow key;
    // Enter needs its own call without -l.
    tmux({"send-keys", "-l", text});
    tmux({"send-keys", "Enter"});
}

void Terminal::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args{"send-keys"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

void Terminal::text(const std::string& literal) {
    tmux({"send-keys", "-l", literal});
}

std::vector<std::string> Terminal::screen() const {
    return lines(tmux({"capture-pane", "-p"}));
}

// Each row is searched by itself, so a text wrapped over two rows is not found.
bool Terminal::wait_for(const std::string& text, double seconds) const {
    return wait_until(
        [&](const std::vector<std::string>& rows) {
            for (const std::string& r : rows)
                if (r.find(text) != std::string::npos) return true;
            return false;
        },
        seconds);
}

int Terminal::pid() const {
    // env replaces itself with the console, which therefore keeps the pane's process id; empty
    // output gives 0.
    return std::atoi(tmux({"display-message", "-p", "#{pane_pid}"}).c_str());
}

std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

}  // namespace kmc::console::test
