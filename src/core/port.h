// The 16-bit path of the port primitives, shared by GetPortVal/SetPortVal
// and the register protocol, so a register access costs one backend call
// and nothing more.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace kmc {

inline uint16_t port_read16(uint16_t port) {
    return static_cast<uint16_t>(platform::port_read(port, 2) & 0xFFFFu);
}

inline void port_write16(uint16_t port, uint32_t value) {
    platform::port_write(port, value & 0xFFFFu, 2);
}

}  // namespace kmc
