// Port backend of the simulator build: every port access goes to the
// virtual bus, and port access needs no permission.
#include "platform/backend.h"
#include "sim/bus.h"

namespace kmc::platform {

uint32_t port_read(uint16_t port, unsigned width) {
    return sim::bus().read(port, width);
}

void port_write(uint16_t port, uint32_t value, unsigned width) {
    sim::bus().write(port, value, width);
}

int enable_port_access() {
    return 0;
}

bool window_usable(uint32_t base) {
    (void)base;
    return true;
}

// The virtual bus needs no window opened: nothing to put in service or close.
void commit_windows() {}
void release_windows() {}

}  // namespace kmc::platform
