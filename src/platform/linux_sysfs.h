// The Linux port layer: the PCI configuration space and the cards' register
// windows reached through the kernel's sysfs files, never through port
// instructions. Raw accesses to 0xCF8/0xCFC would race the kernel's own
// configuration accesses, and the files need no more privilege than read
// access to the tree and write access to one card's window file.
//
//   <root>/devices/0000:BB:DD.F/config      configuration space (first 64 bytes
//                                           readable by anyone)
//   <root>/devices/0000:BB:DD.F/resource    one line per BAR: start end flags
//   <root>/devices/0000:BB:DD.F/resource3   the card's I/O window: pread/pwrite of
//                                           1, 2 or 4 bytes at port - start
#pragma once

#include <cstdint>

namespace kmc::linux_ports {

inline constexpr const char* DEFAULT_PCI_ROOT = "/sys/bus/pci";
inline constexpr const char* DEFAULT_LOCKDOWN_FILE = "/sys/kernel/security/lockdown";

// Where the layer looks; the tests point both at a fake tree. Set before
// kmc2615_initial, from one thread. False (nothing changed) when too long.
bool set_pci_root(const char* path);
bool set_lockdown_file(const char* path);

// Lists the functions of domain 0 that have a usable configuration header
// and BAR list: 0, or -1 when the tree cannot be read (the former list then
// stays in use).
int enumerate();

// One configuration dword, for the address last written to 0xCF8;
// 0xFFFFFFFF for an absent function or a disabled address.
uint32_t config_read(uint32_t address);

// Opens the window of the card whose BAR3 I/O range starts at `base`:
// false when no listed card has that window, a kernel driver is bound to
// it, the kernel is locked down, or its window file does not open. A
// window opened by an earlier scan is kept; a new one serves no port until
// commit_windows().
bool open_window(uint32_t base);
// The windows opened since the last commit serve their ports; the former
// window of the same card, or any window overlapping a new one, stops
// serving but stays open until release_windows().
void commit_windows();
// Closes the windows taken out of service and those opened but not
// committed.
void release_windows();

// A port of an open window: true, with the access done (a failed read gives
// all ones). False for a port that belongs to no open window.
bool window_read(uint16_t port, unsigned width, uint32_t& value);
bool window_write(uint16_t port, uint32_t value, unsigned width);

// Closes every window (tests, between fake trees).
void close_windows();

}  // namespace kmc::linux_ports
