#include "core/protocol.h"

#include "kmc2615.h"

namespace kmc {

// Every register access goes through the exported port primitives.
void CardIo::write(WrReg reg, uint16_t value) const {
    SetPortVal(static_cast<uint16_t>(base_ + reg.offset), value, 2);
}

uint16_t CardIo::read(RrReg reg) const {
    uint32_t value = 0;
    GetPortVal(static_cast<uint16_t>(base_ + reg.offset), &value, 2);
    return static_cast<uint16_t>(value);
}

}  // namespace kmc
