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
// whose window it could not reach. A window opened here does not serve its
// ports yet: the former windows stay in service until commit_windows().
bool window_usable(uint32_t base);
// With card_lock held, once the new card table is committed: the windows
// opened by window_usable() serve their ports from now on, in place of the
// former windows of the same cards or ports.
void commit_windows();
// With card_lock held, after the last card is reset (or when the scan
// failed, without a commit): closes the windows taken out of service and
// those opened but never committed.
void release_windows();

// The library lock: one process-wide mutual exclusion, usable from load on.
void lock_enter();
void lock_leave();

}  // namespace kmc::platform
