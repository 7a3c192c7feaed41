// `monitor` in a build without a curses library.
#include "commands.h"

namespace kmc::console {

Outcome monitor_command(Context&, const Words&, std::string& error) {
    error = "monitor: not available in this build (it needs a curses library)";
    return Outcome::Error;
}

}  // namespace kmc::console
