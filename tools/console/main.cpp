// kmc2615-console: calls the library's exported functions by name, typed
// at a prompt or read from a script, on the simulated card or a real one.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "completion.h"
#include "console.h"
#include "interrupt.h"
#include "lineinput.h"
#include "parse.h"
#include "platform.h"

namespace {

constexpr const char* USAGE =
    "Usage: kmc2615-console [OPTIONS] [SCRIPT]\n"
    "Calls the KMC2615 library's functions by name, typed at the prompt or read\n"
    "from SCRIPT, and prints each result and every value delivered through a\n"
    "pointer. 'help' lists the functions and the console's commands.\n"
    "\n"
    "%s"
    "  --manual        simulator: virtual time moves only with 'sim advance' and\n"
    "                  'wait', as fast as the machine can\n"
    "  --rate R        simulator: virtual time runs R times as fast as real time (1)\n"
    "  --strict        a call that the library refuses is an error: a script stops\n"
    "  -h, --help      this text\n"
    "\n"
    "A script stops at its first error or failed expect. Exit status: 0; 1 when a\n"
    "command or an expect failed or the library refused a call; 2 when the console\n"
    "could not start (bad option, library or script missing).\n";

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
            std::printf(USAGE, LIBRARY_USAGE);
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
            std::fprintf(stderr, "kmc2615-console: unknown option '%s'\n", a.c_str());
            std::fprintf(stderr, USAGE, LIBRARY_USAGE);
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
    std::string error, loaded;
    if (!load_library(lib, library, hardware, error, loaded)) {
        std::fprintf(stderr, "kmc2615-console: %s\n", error.c_str());
        return 2;
    }
    if (!loaded.empty()) std::fprintf(stderr, "kmc2615-console: %s\n", loaded.c_str());
    if (!lib.sim() && (manual || rate_given)) {
        std::fprintf(stderr, "kmc2615-console: --manual and --rate are for the simulator\n");
        return 2;
    }
    if (const auto missing = lib.missing(); !missing.empty()) {
        std::string names;
        for (const auto n : missing) (names += ' ') += n;
        std::fprintf(stderr, "kmc2615-console: %s does not export %zu of the %zu functions:%s\n",
                     lib.file().c_str(), missing.size(), functions().size(), names.c_str());
    }

    flush_lines(stdout);
    install_interrupts();
    const bool in_terminal = is_terminal(stdin);
    Options options;
    options.manual_clock = manual;
    options.rate = rate;
    options.strict = strict;
    options.terminal = is_terminal(stdout);
    const bool interactive = in_terminal && script.empty();
    options.interactive = interactive;
    Console console(lib, options, stdout, stderr);

    if (!script.empty() && script != "-") return console.finish(console.run_script(script));
    if (interactive) {
        std::printf(
            "KMC2615 console on %s (%s).\n"
            "kmc2615_initial finds the cards; help lists the functions and commands, by\n"
            "family; Tab completes; quit leaves.\n",
            lib.sim() ? "the simulated card" : "a real card", lib.file().c_str());
    }
    const CompletionWords words = Console::completion_words();
    LineInput input(stdin, interactive, [&words](std::string_view before, std::string_view word) {
        return completions(before, word, words);
    });
    return console.finish(console.run_session(input, interactive ? "kmc> " : ""));
}
