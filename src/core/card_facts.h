// Facts about the card and its bus that the library, its port layers, the
// simulated card and the tests all rely on: how configuration mechanism #1
// addresses a PCI function and register, how large a card's register window
// is, what a port that answers nothing reads, and the card's range and
// acceleration units. Each is written here once, beside the register map.
#pragma once

#include <cstdint>

#include "core/registers.h"
#include "kmc2615const.h"

namespace kmc {

// ---------------------------------------------------------------------------
// PCI configuration address (the doubleword written to PCI_CONFIG_ADDRESS)
// ---------------------------------------------------------------------------
// Bit 31 enable, bits 16-23 bus, 11-15 device, 8-10 function, 2-7 the
// register's doubleword; bits 0-1 are not part of the register number.

inline constexpr uint32_t PCI_BUS_MAX = 0xFF;
inline constexpr uint32_t PCI_DEVICE_MAX = 0x1F;
inline constexpr uint32_t PCI_FUNCTION_MAX = 0x7;
inline constexpr uint32_t PCI_BUSES = PCI_BUS_MAX + 1;
inline constexpr uint32_t PCI_DEVICES = PCI_DEVICE_MAX + 1;
inline constexpr uint32_t PCI_FUNCTIONS = PCI_FUNCTION_MAX + 1;
inline constexpr unsigned PCI_FUNCTION_SHIFT = 8;      // the place in the address
inline constexpr uint32_t PCI_PLACE_MASK = 0xFFFFu;    // bus, device, function
inline constexpr uint32_t PCI_REG_BYTE_MASK = 0xFFu;   // a register as written
inline constexpr uint32_t PCI_REG_DWORD_MASK = 0xFCu;  // the register a read answers

// A function's place, bus << 8 | device << 3 | function: the number that
// both the address (bits 8-23) and a sysfs name "0000:bb:dd.f" give.
constexpr uint32_t pci_place(uint32_t bus, uint32_t device, uint32_t function) {
    return (bus & PCI_BUS_MAX) << 8 | (device & PCI_DEVICE_MAX) << 3 |
           (function & PCI_FUNCTION_MAX);
}

// The enabled address of a register of a function. The register goes out as
// given, its low two bits among them; whoever answers reads its doubleword.
constexpr uint32_t pci_config_address(uint32_t bus, uint32_t device, uint32_t function,
                                      uint32_t reg) {
    return PCI_CONFIG_ENABLE | pci_place(bus, device, function) << PCI_FUNCTION_SHIFT |
           (reg & PCI_REG_BYTE_MASK);
}

// Decoding an address written to PCI_CONFIG_ADDRESS.
constexpr bool pci_config_enabled(uint32_t address) {
    return (address & PCI_CONFIG_ENABLE) != 0;
}
constexpr uint32_t pci_config_place(uint32_t address) {
    return (address >> PCI_FUNCTION_SHIFT) & PCI_PLACE_MASK;
}
constexpr uint32_t pci_config_register(uint32_t address) {
    return address & PCI_REG_DWORD_MASK;
}

static_assert(pci_config_address(2, 31, 7, 0x1C) == 0x8002FF1Cu);
static_assert(pci_config_place(pci_config_address(1, 2, 3, 0x1F)) == pci_place(1, 2, 3));
static_assert(pci_config_register(pci_config_address(1, 2, 3, 0x1F)) == 0x1C);

// ---------------------------------------------------------------------------
// Ports
// ---------------------------------------------------------------------------

// A card's register window: the ports from its I/O base (BAR3 & PCI_BAR_IO_MASK).
inline constexpr unsigned CARD_WINDOW_PORTS = 16;

// What a read of `width` bytes (1, 2 or 4) gives from a port nothing answers.
constexpr uint32_t all_ones(unsigned width) {
    return width == 1 ? 0xFFu : width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------

// With range R the multiplier is RANGE_MAX / R: speeds are in multiplier
// pulses per second, accelerations in ACC_UNIT multiplier pulses/s^2. A
// reset leaves the range at RANGE_MAX.
inline constexpr int32_t RANGE_MIN = 16000;    // multiplier 500
inline constexpr int32_t RANGE_MAX = 8000000;  // multiplier 1
inline constexpr int32_t ACC_UNIT = 125;
static_assert(RANGE_MIN == KMC_RANGE_MIN && RANGE_MAX == KMC_RANGE_MAX);

}  // namespace kmc
