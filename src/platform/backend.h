// The seam between the library and the machine. Each build links exactly one
// backend that defines these functions: x86 port instructions on Windows,
// sysfs on Linux, the virtual bus of the simulated card, or the recording
// bus of the tests. Nothing here is exported.
#pragma once

#include <cstdint>

namespace kmc::platform {

// One port access of 1, 2 or 4 bytes. Reads return the value zero-extended.
uint32_t port_read(uint16_t port, unsigned width);
void port_write(uint16_t port, uint32_t value, unsigned width);

// Makes port access legal for this process: 0, or -1 when it cannot be had.
int enable_port_access();

// True when the register window found at this base port can be driven
// (on Linux: the device's window file opens); the scan refuses a card
// whose window it could not reach.
bool window_usable(uint32_t base);

// The library lock: one process-wide mutual exclusion, usable from load on.
void lock_enter();
void lock_leave();

}  // namespace kmc::platform
