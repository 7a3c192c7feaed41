// kmc2615-console: calls the library's exported functions by name, typed
// at a prompt or read from a script, on the simulated card or a real one.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "completion.h"
#include "console.h"
#include "interrupt.h"
#include "kmc2615const.h"
#include "lineinput.h"
#include "parse.h"
#include "platform.h"

namespace {

// The single %s takes LIBRARY_USAGE, so each print of this text must pass it. The text is a format
// string: a literal percent sign added here has to be doubled.
constexpr const char* USAGE =
    "Usage: kmc2615-console [OPTIONS] [SCRIPT]\n"
    "Calls the KMC2615 library's functions by name, typed at the prompt or read\n"
    "from SCRIPT, and prints each result and every value delivered through a\n"
    "pointer. 'help' lists the functions and the console's commands.\n"
    "\n"
    "%s"
    "  --manual        simulator: virtual time moves only with 'sim advance', 'sleep'\n"
    "                  and 'wait', as fast as the machine can\n"
    "  --rate R        simulator: virtual time runs R times as fast as real time (1)\n"
    "  --strict        a call that the library refuses is an error: a script stops\n"
    "  -h, --help      this text\n"
    "  --version       the console's version\n"
    "\n"
    "A script stops at its first error or failed expect, and ends with a line that\n"
    "counts its checks and names the calls the library refused. Exit status: 0; 1\n"
    "when a command or an expect failed or the library refused a call; 2 when the\n"
    "console could not start (bad option, library or script missing).\n";

// What the command line asks for.
struct Args {
    // rate_given is kept apart from rate because the default 1.0 cannot tell an explicit '--rate
    // 1' from no option at all.
    bool hardware = false, manual = false, rate_given = false, strict = false;
    double rate = 1.0;
    // An empty script means none was named; "-" means the lines come from standard input.
    std::string library, script;
};

// Reads the options into `a`; returns the exit status when the console
// ends here (help, version, a bad option), else -1.
int parse_args(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop's own step
        // then passes both. With '--rate 2' at i = 1, i becomes 2 and the loop goes on at 3. A
        // missing value ends the process with status 2 from here, without returning to the caller.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kmc2615-console: %s needs %s\n", arg.c_str(), what);
                std::exit(2);
            }
            return argv[++i];
        };
        // Arguments are handled from left to right, so help or version wins over a bad option
        // after it, but not over one before it.
        if (arg == "-h" || arg == "--help") {
            std::printf(USAGE, kmc::console::LIBRARY_USAGE);
            return 0;
        } else if (arg == "--version") {
            std::printf("kmc2615-console %d.%d\n", KMC_VERSION_MAJOR, KMC_VERSION_MINOR);
            return 0;
        } else if (arg == "--hardware") {
            a.hardware = true;
        } else if (arg == "--manual") {
            a.manual = true;
        } else if (arg == "--strict") {
            a.strict = true;
        } else if (arg == "--library") {
            a.library = value("a file");
        } else if (arg == "--rate") {
            const char* r = value("a number");
            // parse_real gives something true when it fails. The test is written !(rate > 0)
            // because that refuses NaN too, which 'rate <= 0' would let through.
            if (kmc::console::parse_real(r, a.rate) || !(a.rate > 0)) {
                std::fprintf(stderr, "kmc2615-console: --rate: '%s' is not a positive number\n", r);
                return 2;
            }
            // A lone "-" is no option: it falls through to the script name below.
            a.rate_given = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "kmc2615-console: unknown option '%s'\n", arg.c_str());
            std::fprintf(stderr, USAGE, kmc::console::LIBRARY_USAGE);
            return 2;
        } else if (a.script.empty()) {
            a.script = arg;
        } else {
            std::fprintf(stderr, "kmc2615-console: one script at a time ('%s', '%s')\n",
                         a.script.c_str(), arg.c_str());
            return 2;
        }
    }
    return -1;
}

// The options that do not go together, and the script; the exit status
// when the console ends here, else -1.
int check_args(const Args& a) {
    // These conflicts show in the arguments alone, so they are refused before any library is
    // loaded.
    if (a.hardware && (a.manual || a.rate_given)) {
        std::fprintf(stderr, "kmc2615-console: --manual and --rate are for the simulator\n");
        return 2;
    }
    if (a.manual && a.rate_given) {
        std::fprintf(stderr, "kmc2615-console: --manual or --rate, not both\n");
        return 2;
    }
    // "-" names no file and skips the test. A folder is refused as well, since only a regular file
    // passes.
    if (!a.script.empty() && a.script != "-" && !std::filesystem::is_regular_file(a.script)) {
        std::fprintf(stderr, "kmc2615-console: cannot open script '%s': no such file\n",
                     a.script.c_str());
        return 2;
    }
    return -1;
}

// Loads the library; the exit status when that fails, else -1.
int load(kmc::console::Library& lib, const Args& a) {
    using namespace kmc::console;
    std::string error, loaded;
    if (!load_library(lib, a.library, a.hardware, error, loaded)) {
        std::fprintf(stderr, "kmc2615-console: %s\n", error.c_str());
        return 2;
    }
    // A load that succeeded may still have something to tell; it goes to stderr, apart from the
    // results on stdout.
    if (!loaded.empty()) std::fprintf(stderr, "kmc2615-console: %s\n", loaded.c_str());
    // Whether the simulator's interface is there is known only after loading, so the clock options
    // are checked again here, now against the library itself and not against --hardware.
    if (!lib.sim() && (a.manual || a.rate_given)) {
        std::fprintf(stderr, "kmc2615-console: --manual and --rate are for the simulator\n");
        return 2;
    }
    // Missing functions only give a warning, and the console still starts. Each name brings its
    // own leading blank, which is why the format has none after the colon.
    if (const auto missing = lib.missing(); !missing.empty()) {
        std::string names;
        for (const auto n : missing) (names += ' ') += n;
        std::fprintf(stderr, "kmc2615-console: %s does not export %zu of the %zu functions:%s\n",
                     lib.file().c_str(), missing.size(), functions().size(), names.c_str());
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kmc::console;
    Args a;
    // Help and version end with status 0, so the test is for >= 0; only -1 means go on.
    if (const int status = parse_args(argc, argv, a); status >= 0) return status;
    if (const int status = check_args(a); status >= 0) return status;
    // Declared before the console, which is built on it: locals are destroyed in reverse order, so
    // the library stays loaded until the console is gone.
    Library lib;
    if (const int status = load(lib, a); status >= 0) return status;

    flush_lines(stdout);
    install_interrupts();
    Options options;
    options.manual_clock = a.manual;
    options.rate = a.rate;
    options.strict = a.strict;
    options.terminal = is_terminal(stdout);
    // A script argument turns this off even at a terminal, and so does "-", which then reads plain
    // lines with an empty prompt.
    const bool interactive = is_terminal(stdin) && a.script.empty();
    options.interactive = interactive;
    Console console(lib, options, stdout, stderr);

    if (!a.script.empty() && a.script != "-") return console.finish(console.run_script(a.script));
    if (interactive) {
        std::printf(
            "KMC2615 console on %s (%s).\n"
            "kmc2615_initial finds the cards; help lists the functions and commands, by\n"
            "family; Tab completes; quit leaves.\n",
            lib.sim() ? "the simulated card" : "a real card", lib.file().c_str());
    }
    // The completer below holds a reference to these words, so they must be declared before input
    // and outlive it.
    const CompletionWords words = Console::completion_words();
    LineInput input(stdin, interactive, [&words](std::string_view before, std::string_view word) {
        return completions(before, word, words);
    });
    // The exit status is worked out first; input is destroyed after that, which is when a session
    // with line editing writes its history.
    return console.finish(console.run_session(input, interactive ? "kmc> " : ""));
}
