// Ctrl-C on POSIX systems: SIGINT counted by a handler installed without
// SA_RESTART, so that a read of the terminal returns with EINTR and the
// console sees the press at once. SIGHUP and SIGTERM ask the console to
// leave, which it does after stopping the axes and saving its history.
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "interrupt.h"

namespace kmc::console {
namespace {

volatile std::sig_atomic_t g_presses = 0;
volatile std::sig_atomic_t g_leave = 0;

extern "C" void on_interrupt(int) {
    g_presses = g_presses + 1;
}

extern "C" void on_leave(int) {
    g_leave = 1;
}

void handle(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_interrupts() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    handle(SIGINT, on_interrupt);
    handle(SIGHUP, on_leave);
    handle(SIGTERM, on_leave);
}

unsigned interrupt_count() {
    return static_cast<unsigned>(g_presses);
}

bool leave_requested() {
    return g_leave != 0;
}

static_assert(sizeof(sigset_t) <= 256, "the saved mask fits");

InterruptsHeld::InterruptsHeld() : saved_{} {
    sigset_t held, before;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGHUP, SIGTERM}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    std::memcpy(saved_, &before, sizeof before);
}

InterruptsHeld::~InterruptsHeld() {
    sigset_t before;
    std::memcpy(&before, saved_, sizeof before);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

int terminal_columns(std::FILE* out) {
    const int fd = fileno(out);
    if (fd < 0 || isatty(fd) == 0) return 0;
    struct winsize ws {};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return 80;
    return ws.ws_col;
}

}  // namespace kmc::console
