// Ctrl-C on Windows: a console control handler, which the system runs in a
// thread of its own, counts the presses; closing the console window, logging
// off and shutting down ask the console to leave.
#include <io.h>
#include <windows.h>

#include <atomic>

#include "interrupt.h"

namespace kmc::console {
namespace {

std::atomic<unsigned> g_presses{0};
std::atomic<bool> g_leave{false};

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_presses.fetch_add(1);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the process when this returns: give the console
        // a moment to stop the axes and save its history.
        g_leave.store(true);
        Sleep(2000);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void install_interrupts() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(on_control, TRUE);
}

unsigned interrupt_count() {
    return g_presses.load();
}

bool leave_requested() {
    return g_leave.load();
}

// The console control handler runs in a thread of its own: nothing to hold.
InterruptsHeld::InterruptsHeld() : saved_{} {}
InterruptsHeld::~InterruptsHeld() = default;

int terminal_columns(std::FILE* out) {
    const int fd = _fileno(out);
    if (fd < 0 || _isatty(fd) == 0) return 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (GetConsoleScreenBufferInfo(handle, &info) == 0) return 80;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace kmc::console
