// kmc2615-console: calls the library's exported functions by name, typed
// at a prompt or read from a script, on the simulated card or a real one.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "completion.h"
#include "console.h"
#include "interrupt.h"
#include "lineinput.h"
#include "parse.h"

namespace {

constexpr const char* USAGE =
    "Usage: kmc2615-console [OPTIONS] [SCRIPT]\n"
    "Calls the KMC2615 library's functions by name, typed at the prompt or read\n"
    "from SCRIPT, and prints each result and every value delivered through a\n"
    "pointer. 'help' lists the functions and the console's commands.\n"
    "\n"
    "  --hardware      drive a real card through libkmc2615.so (default: the\n"
    "                  simulated card of libkmc2615sim.so)\n"
    "  --library FILE  load this build of the library instead\n"
    "  --manual        simulator: virtual time moves only with 'sim advance' and\n"
    "                  'wait', as fast as the machine can\n"
    "  --rate R        simulator: virtual time runs R times as fast as real time (1)\n"
    "  --strict        a call that the library refuses is an error: a script stops\n"
    "  -h, --help      this text\n"
    "\n"
    "A script stops at its first error or failed expect. Exit status: 0; 1 when a\n"
    "command or an expect failed or the library refused a call; 2 when the console\n"
    "could not start (bad option, library or script missing).\n";

// The directories the dynamic loader searches for this program: its run
// path, LD_LIBRARY_PATH, the system's. Searched by hand as well, because a
// dlopen made through an interposing runtime (the sanitizers') is no
// longer made from this program and would miss its run path.
std::vector<std::filesystem::path> search_path() {
    std::vector<std::filesystem::path> dirs;
    void* self = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (self && dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
        std::vector<std::max_align_t> buf(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(buf.data());
        *info = size;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i)
                dirs.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    if (self) dlclose(self);
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        dirs.push_back(exe.parent_path());
        dirs.push_back(exe.parent_path().parent_path() / "lib");
    }
    return dirs;
}

// The library by name as the loader finds it, then in the directories of
// the search path.
bool load(kmc::console::Library& lib, const std::string& name, bool simulator, std::string& error) {
    if (name.find('/') != std::string::npos) return lib.open(name, simulator, error);
    if (lib.open(name, simulator, error)) return true;
    const std::string first = error;
    for (const auto& dir : search_path()) {
        std::error_code ec;
        const auto candidate = dir / name;
        if (std::filesystem::exists(candidate, ec) &&
            lib.open(candidate.string(), simulator, error))
            return true;
    }
    error = first;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kmc::console;
    bool hardware = false, manual = false, rate_given = false, strict = false;
    double rate = 1.0;
    std::string library, script;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kmc2615-console: %s needs %s\n", a.c_str(), what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--hardware") {
            hardware = true;
        } else if (a == "--manual") {
            manual = true;
        } else if (a == "--strict") {
            strict = true;
        } else if (a == "--library") {
            library = value("a file");
        } else if (a == "--rate") {
            const char* r = value("a number");
            if (parse_real(r, rate) || !(rate > 0)) {
                std::fprintf(stderr, "kmc2615-console: --rate: '%s' is not a positive number\n", r);
                return 2;
            }
            rate_given = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "kmc2615-console: unknown option '%s'\n%s", a.c_str(), USAGE);
            return 2;
        } else if (script.empty()) {
            script = a;
        } else {
            std::fprintf(stderr, "kmc2615-console: one script at a time ('%s', '%s')\n",
                         script.c_str(), a.c_str());
            return 2;
        }
    }
    if (hardware && (manual || rate_given)) {
        std::fprintf(stderr, "kmc2615-console: --manual and --rate are for the simulator\n");
        return 2;
    }
    if (manual && rate_given) {
        std::fprintf(stderr, "kmc2615-console: --manual or --rate, not both\n");
        return 2;
    }
    if (!script.empty() && script != "-" && !std::filesystem::is_regular_file(script)) {
        std::fprintf(stderr, "kmc2615-console: cannot open script '%s': no such file\n",
                     script.c_str());
        return 2;
    }

    Library lib;
    std::string error;
    bool loaded = false;
    if (!library.empty()) {
        loaded = load(lib, library, !hardware, error);
    } else {
        // The run-time name first, then the development link to it.
        const char* names[2] = {hardware ? "libkmc2615.so.1" : "libkmc2615sim.so.1",
                                hardware ? "libkmc2615.so" : "libkmc2615sim.so"};
        std::string first;
        for (const char* n : names) {
            if ((loaded = load(lib, n, !hardware, error))) break;
            if (first.empty()) first = error;
        }
        if (!loaded) error = first;
    }
    if (!loaded) {
        std::fprintf(stderr, "kmc2615-console: %s\n", error.c_str());
        return 2;
    }
    if (const auto missing = lib.missing(); !missing.empty()) {
        std::string names;
        for (const auto n : missing) (names += ' ') += n;
        std::fprintf(stderr, "kmc2615-console: %s does not export %zu of the %zu functions:%s\n",
                     lib.file().c_str(), missing.size(), functions().size(), names.c_str());
    }

    setvbuf(stdout, nullptr, _IOLBF, 0);
    install_interrupts();
    const bool in_terminal = isatty(STDIN_FILENO) != 0;
    Options options;
    options.manual_clock = manual;
    options.rate = rate;
    options.strict = strict;
    options.terminal = isatty(STDOUT_FILENO) != 0;
    const bool interactive = in_terminal && script.empty();
    options.interactive = interactive;
    Console console(lib, options, stdout, stderr);

    if (!script.empty() && script != "-") return console.finish(console.run_script(script));
    if (interactive) {
        std::printf(
            "KMC2615 console on %s (%s). kmc2615_initial finds the cards; help lists\n"
            "the functions and commands; quit leaves.\n",
            hardware ? "a real card" : "the simulated card", lib.file().c_str());
    }
    const CompletionWords words = Console::completion_words();
    LineInput input(stdin, interactive, [&words](std::string_view before, std::string_view word) {
        return completions(before, word, words);
    });
    return console.finish(console.run_session(input, interactive ? "kmc> " : ""));
}
