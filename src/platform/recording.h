// The recording bus: the port backend of the tests and benchmarks. It
// answers the PCI configuration mechanism from a fake configuration space,
// answers card-window reads from scripted values, and records every access
// to a port other than 0xCF8/0xCFC. It also counts entries into card_lock.
#pragma once

#include <cstdint>
#include <vector>

namespace kmc::recording {

struct Access {
    uint16_t port;
    uint32_t value;
    uint8_t width;
    bool write;
    bool operator==(const Access&) const = default;
};

enum class Mode {
    record,   // record accesses, answer scripted reads
    discard,  // do nothing per access (reads answer 0)
    delay,    // spin for the calibrated delay per access, record nothing
};

// Back to the state at load: empty configuration space, no script, empty
// record, enable_port_access answering 0, every window usable, mode record.
void reset();

// Fake configuration space: a function holding the card's identity and BAR3.
void add_function(uint32_t bus, uint32_t device, uint32_t function, uint32_t id, uint32_t bar3);
void add_card(uint32_t bus, uint32_t device, uint32_t function, uint32_t bar3);
uint64_t config_reads();

// Scripted reads of card ports: queued values first (oldest first), then
// the port's sticky value, then 0.
void queue_read(uint16_t port, uint32_t value);
void set_read(uint16_t port, uint32_t value);

std::vector<Access> take();  // the record so far, emptying it

void set_enable_result(int result);
void set_window_usable(uint32_t base, bool usable);

void set_mode(Mode mode);
void set_delay_ns(uint32_t ns);  // Mode::delay: busy wait per access

// card_lock as seen by the bus.
uint64_t lock_entries();
bool lock_held();
// Recorded accesses (card ports) made while card_lock was not held.
uint64_t unlocked_accesses();

}  // namespace kmc::recording
