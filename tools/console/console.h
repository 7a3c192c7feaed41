// The console session: one line at a time, a call of an exported function
// by name or one of the built-in commands, from the prompt or a script.
// The commands themselves are in commands.h, one file per family; what
// they share is the Context.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "context.h"

namespace kmc::console {

class LineInput;
struct CompletionWords;

class Console {
public:
    Console(Library& lib, const Options& options, std::FILE* out, std::FILE* err);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Runs one line; on Error `error` holds a one-line reason.
    Outcome execute(std::string_view line, std::string& error);

    // Runs a script file: stops at its first error, naming file and line,
    // and closes with a line that counts its checks and names the calls
    // the library refused. Returns the exit status: quit's, else 1 after an
    // error, a failed expectation or a call the library refused, else 0.
    int run_script(const std::string& path);

    // Runs lines from `input` until its end or quit; an error is reported
    // and the session goes on. Returns the exit status: quit's, else 1 when
    // a command failed, else 0.
    int run_session(LineInput& input, const char* prompt);

    // Before the console exits: axes that still drive get a decelerating
    // stop, said on the error output, unless the user chose to leave them
    // driving. Returns `status`, or 130 after an interrupt ended the run.
    int finish(int status);

    // Every command name, for completion.
    static std::vector<std::string> command_names();
    // What Tab completes: the commands, the sim commands, the help topics.
    static CompletionWords completion_words();

private:
    // The lines of a script until its end, quit or an error (reported);
    // false after an error. `run FILE` comes here too.
    bool run_lines(const std::string& path);
    // Quit or the end of the input at a terminal with axes driving: asks
    // whether to stop them. False when the user stays.
    bool confirm_leave(LineInput& input);

    Context ctx_;
};

}  // namespace kmc::console
