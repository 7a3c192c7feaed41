// The port backend of KMC2615.dll: x86 port instructions executed by the
// application's own process, made legal on NT-family Windows by the GIVEIO
// driver, and card_lock as one critical section.
#include <windows.h>

#include "core/port_access.h"
#include "platform/backend.h"
#include "platform/win32_api.h"

namespace kmc::platform {
namespace {

// Initialised while the DLL loads, before any export can be called, so the
// lock works before kmc2615_initial. Never deleted: a thread may still hold
// it while the process ends.
struct CriticalSection {
    CRITICAL_SECTION section;
    CriticalSection() { InitializeCriticalSection(&section); }
};
CriticalSection g_card_lock;

// The port instructions, with the port in DX and the value in AL, AX or EAX.
uint8_t in8(uint16_t port) {
    uint8_t value;
    __asm__ __volatile__("inb %w1, %b0" : "=a"(value) : "d"(port) : "memory");
    return value;
}
uint16_t in16(uint16_t port) {
    uint16_t value;
    __asm__ __volatile__("inw %w1, %w0" : "=a"(value) : "d"(port) : "memory");
    return value;
}
uint32_t in32(uint16_t port) {
    uint32_t value;
    __asm__ __volatile__("inl %w1, %0" : "=a"(value) : "d"(port) : "memory");
    return value;
}
void out8(uint16_t port, uint8_t value) {
    __asm__ __volatile__("outb %b0, %w1" : : "a"(value), "d"(port) : "memory");
}
void out16(uint16_t port, uint16_t value) {
    __asm__ __volatile__("outw %w0, %w1" : : "a"(value), "d"(port) : "memory");
}
void out32(uint16_t port, uint32_t value) {
    __asm__ __volatile__("outl %0, %w1" : : "a"(value), "d"(port) : "memory");
}

}  // namespace

uint32_t port_read(uint16_t port, unsigned width) {
    switch (width) {
    case 1:
        return in8(port);
    case 2:
        return in16(port);
    default:
        return in32(port);
    }
}

void port_write(uint16_t port, uint32_t value, unsigned width) {
    switch (width) {
    case 1:
        out8(port, static_cast<uint8_t>(value));
        break;
    case 2:
        out16(port, static_cast<uint16_t>(value));
        break;
    default:
        out32(port, value);
        break;
    }
}

int enable_port_access() {
    return port_access::enable_port_access(win32_api());
}

// Port instructions reach every I/O base the scan finds.
bool window_usable(uint32_t /*base*/) {
    return true;
}

// Port instructions need no window opened: nothing to put in service or close.
void commit_windows() {}
void release_windows() {}

void lock_enter() {
    EnterCriticalSection(&g_card_lock.section);
}
void lock_leave() {
    LeaveCriticalSection(&g_card_lock.section);
}

}  // namespace kmc::platform
