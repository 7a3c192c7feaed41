// `monitor` in a build without a curses library.
#include "console.h"

namespace kmc::console {

Console::Outcome Console::monitor(const Words&, std::string& error) {
    error = "monitor: not available in this build (it needs a curses library)";
    return Outcome::Error;
}

}  // namespace kmc::console
