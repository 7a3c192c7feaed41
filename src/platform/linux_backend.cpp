// Port backend of the Linux build. The configuration mechanism is served from
// sysfs: a 32-bit write of 0xCF8 is latched per thread, a 32-bit read of
// 0xCFC reads that function's configuration file. Card windows go to their
// window files; every other port reads all ones and takes no write.
#include "core/card_facts.h"
#include "platform/backend.h"
#include "platform/linux_sysfs.h"

namespace kmc::platform {
namespace {

// Per thread, as two threads' configuration reads must not mix; initial-exec
// so that no thread's first access allocates.
thread_local uint32_t t_config_address __attribute__((tls_model("initial-exec"))) = 0;

}  // namespace

uint32_t port_read(uint16_t port, unsigned width) {
    if (width == 4 && port == PCI_CONFIG_DATA) return linux_ports::config_read(t_config_address);
    if (width == 4 && port == PCI_CONFIG_ADDRESS) return t_config_address;
    uint32_t value = 0;
    if (linux_ports::window_read(port, width, value)) return value;
    return all_ones(width);
}

void port_write(uint16_t port, uint32_t value, unsigned width) {
    if (width == 4 && port == PCI_CONFIG_ADDRESS) {
        t_config_address = value;
        return;
    }
    // Configuration space is never written.
    if (port >= PCI_CONFIG_ADDRESS && port < PCI_CONFIG_ADDRESS + 8) return;
    linux_ports::window_write(port, value, width);
}

int enable_port_access() {
    return linux_ports::enumerate();
}

bool window_usable(uint32_t base) {
    return linux_ports::open_window(base);
}

void commit_windows() {
    linux_ports::commit_windows();
}

void release_windows() {
    linux_ports::release_windows();
}

}  // namespace kmc::platform
