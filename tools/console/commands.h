// The console's commands behind one table, a file per family:
//   calls.cpp         a call of an exported function by name
//   help_command.cpp  help, and the names of the commands
//   session.cpp       echo, run, quit/exit (with the session itself)
//   wait.cpp          wait
//   plot_command.cpp  plot
//   monitor_*.cpp     monitor
//   check.cpp         expect, sleep, io
//   sim_commands.cpp  sim and its subcommands
// Each takes the words of its line, the command's own name first.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context.h"
#include "functions.h"

namespace kmc::console {

using Command = Outcome (*)(Context&, const Words&, std::string&);

struct Builtin {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    Command run;  // nullptr for echo, which takes the rest of its line as it stands
};

// The console's commands, in the order help lists them.
std::span<const Builtin> builtins();
const Builtin* find_builtin(std::string_view name);

// "unknown command 'x'; did you mean y? (help lists the commands)".
std::string unknown_command(std::string_view name);

// A call of `f` with the arguments of `w`: its result, what the pointers
// delivered, and the moves it started for the watch.
Outcome call_function(Context& ctx, const Function& f, const Words& w, std::string& error);

Outcome help_command(Context& ctx, const Words& w, std::string& error);
Outcome echo_command(Context& ctx, std::string_view rest);
Outcome run_command(Context& ctx, const Words& w, std::string& error);
Outcome quit_command(Context& ctx, const Words& w, std::string& error);
Outcome wait_command(Context& ctx, const Words& w, std::string& error);
Outcome plot_command(Context& ctx, const Words& w, std::string& error);
Outcome monitor_command(Context& ctx, const Words& w, std::string& error);
Outcome expect_command(Context& ctx, const Words& w, std::string& error);
Outcome sleep_command(Context& ctx, const Words& w, std::string& error);
Outcome io_command(Context& ctx, const Words& w, std::string& error);
Outcome sim_command(Context& ctx, const Words& w, std::string& error);

// The output table of a card: level[n] of output number n (check.cpp).
void print_outputs(const Context& ctx, int card, const int32_t* level, const char* source);

// The words after "sim", for completion and help.
std::vector<std::string> sim_command_names();

}  // namespace kmc::console
