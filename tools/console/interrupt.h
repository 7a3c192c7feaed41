// Ctrl-C and the other ways the system asks the console to stop, as counts
// that the console polls: a press never ends the process, it stops the
// axes and ends the command that runs. One implementation per system
// (interrupt_posix.cpp, interrupt_windows.cpp).
#pragma once

#include <cstdio>

namespace kmc::console {

// Installs the handlers, once, for the life of the process. A blocking read
// of the terminal returns early when Ctrl-C is pressed.
void install_interrupts();

// Presses of Ctrl-C (and Ctrl-Break) since the handlers were installed.
unsigned interrupt_count();

// True once the system has asked the console to leave: the terminal hung
// up, a termination request, the console window closing.
bool leave_requested();

// Columns of the terminal that `out` writes to, or 0 when it is none.
int terminal_columns(std::FILE* out);

// While one lives, the calling thread takes none of the signals above, and
// neither does a thread it starts: so that the console's own thread gets
// them and its blocking read returns.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    unsigned char saved_[256];  // the signal mask before, on POSIX systems
};

}  // namespace kmc::console
