/*
 * Starts the console program as a child process with its three standard streams tied to files,
 * waits for it to end and returns its exit status with the text of both outputs. Both public
 * runners go through one spawning routine and differ only in whether it gets a text to wait for
 * before sending SIGINT. The folder and file helpers serve that routine and the terminal driver as
 * well.
 */
#include "run_console.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kmc::console::test {

// mkdtemp replaces the six X in place, so path holds the real folder name afterwards.
TempDir::TempDir() : path("/tmp/kmc2615-console-test-XXXXXX") {
    if (!mkdtemp(path.data())) throw std::runtime_error("mkdtemp failed");
}

TempDir::~TempDir() {
    // With an error_code, a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A final newline adds no empty entry: "a\n\nb\n" gives "a", "" and "b", and an empty text gives
// none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l)) out.push_back(l);
    return out;
}

namespace {

ConsoleRun spawn_console(const std::vector<std::string>& args, const std::string& input,
                         const std::string& where, const std::string& interrupt_after) {
    // Must outlive the read_file calls below, since its destructor deletes the captured output.
    const TempDir scratch;
    const std::string dir = where.empty() ? scratch.path : where;
    const std::string in = dir + "/.stdin", out = dir + "/.stdout", err = dir + "/.stderr";
    write_file(in, input);
    std::vector<std::string> argv_s{KMC_CONSOLE};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argv_s.size() + 1);
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order added, so the streams are opened before the child changes folder.
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    pid_t pid = 0;
    ConsoleRun r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        if (!interrupt_after.empty()) {
            // Polled, with a generous limit: a loaded machine is only slower.
            for (int i = 0; i < 1200; ++i) {
                if (read_file(out).find(interrupt_after) != std::string::npos) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // Sent as soon as the text shows, or after 1200 polls of 50 ms, about 60 seconds,
            // without it.
            kill(pid, SIGINT);
        }
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

}  // namespace

ConsoleRun run_console(const std::vector<std::string>& args, const std::string& input,
                       const std::string& where) {
    return spawn_console(args, input, where, "");
}

ConsoleRun run_console_interrupted(const std::vector<std::string>& args, const std::string& text,
                                   const std::string& dir, const std::string& input) {
    return spawn_console(args, input, dir, text);
}

}  // namespace kmc::console::test
