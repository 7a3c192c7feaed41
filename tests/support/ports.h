// Port-level helpers of the tests: configuration mechanism #1 and raw reads
// through the exported port primitives.
#pragma once

#include <cstdint>

#include "core/card_facts.h"
#include "kmc2615.h"

namespace kmc::test {

inline uint32_t config_address(uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
    return pci_config_address(bus, device, function, reg);
}

// 0xCF8 <- address, then the doubleword of 0xCFC.
inline uint32_t config_read(uint32_t address) {
    SetPortVal(PCI_CONFIG_ADDRESS, address, 4);
    uint32_t value = 0;
    GetPortVal(PCI_CONFIG_DATA, &value, 4);
    return value;
}

inline uint32_t config_read(uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
    return config_read(config_address(bus, device, function, reg));
}

// A port read of the given size; the pattern shows a value left unwritten.
inline uint32_t port_read(uint16_t port, uint8_t size) {
    uint32_t value = 0x5A5A5A5A;
    GetPortVal(port, &value, size);
    return value;
}

}  // namespace kmc::test
