// The port primitives. They take no lock and report nothing: a port access
// on this machine cannot fail from the library's point of view.
#include "core/port.h"
#include "kmc2615.h"
#include "platform/backend.h"

extern "C" uint8_t KMC_API GetPortVal(uint16_t port, uint32_t* value, uint8_t size) {
    // Nowhere to deliver the value: no access at all, and a false result.
    if (value == nullptr) return 0;
    switch (size) {
    case 1: {
        // A byte read is sign-extended: 0x80..0xFF become 0xFFFFFF80..0xFFFFFFFF.
        const auto byte = static_cast<int8_t>(kmc::platform::port_read(port, 1) & 0xFFu);
        *value = static_cast<uint32_t>(static_cast<int32_t>(byte));
        break;
    }
    case 2:
        *value = kmc::port_read16(port);
        break;
    default:
        *value = kmc::platform::port_read(port, 4);
        break;
    }
    return 1;
}

extern "C" uint8_t KMC_API SetPortVal(uint16_t port, uint32_t value, uint8_t size) {
    switch (size) {
    case 1:
        kmc::platform::port_write(port, value & 0xFFu, 1);
        break;
    case 2:
        kmc::port_write16(port, value);
        break;
    default:
        kmc::platform::port_write(port, value, 4);
        break;
    }
    return 1;
}
