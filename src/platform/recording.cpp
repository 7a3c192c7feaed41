/*
 * Stands in for the card's ports: the kmc::platform functions at the end serve the port accesses,
 * while the kmc::recording functions script the answers and hand back what was accessed. In record
 * mode a dword write to 0xCF8 latches an address for the calling thread, and a dword read of 0xCFC
 * looks that address up among the added functions. Other accesses go through the scripts into the
 * record. One mutex guards scripts and record, apart from card_lock; mode, delay and lock counters
 * are atomics. A script must be in place before the read it answers.
 */
#include "platform/recording.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "core/card_facts.h"
#include "platform/backend.h"

namespace kmc::recording {
namespace {

struct Function {
    uint32_t id;
    uint32_t bar3;
};

struct Bus {
    std::mutex m;
    std::map<uint32_t, Function> config;  // key: the function's place
    // A drained queue stays in the map, so a reader has to test for emptiness as well as presence.
    std::map<uint16_t, std::deque<uint32_t>> queued;
    std::map<uint16_t, uint32_t> sticky;
    std::vector<Access> record;
    std::set<uint32_t> unusable;
    int enable_result = 0;
    uint64_t config_reads = 0;
};

Bus& bus() {
    static Bus b;
    return b;
}

// Per thread, so threads that interleave their address and data accesses do not overwrite each
// other's address.
thread_local uint32_t t_config_address = 0;
std::atomic<Mode> g_mode{Mode::record};
std::atomic<uint32_t> g_delay_ns{500};
std::mutex g_card_lock;
std::atomic<uint64_t> g_lock_entries{0};
// Tells that some thread is inside card_lock, not which one.
std::atomic<bool> g_lock_held{false};
std::atomic<uint64_t> g_unlocked_accesses{0};

// Busy-waits because a sleep is far too coarse for delays of some hundred nanoseconds.
void spin(uint32_t ns) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
    while (std::chrono::steady_clock::now() < end) {
    }
}

// Counts every read, even one that finds nothing. A disabled address or an absent function gives
// all ones, as an empty slot does on a real bus.
uint32_t config_read() {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    ++b.config_reads;
    const uint32_t address = t_config_address;
    if (!pci_config_enabled(address)) return all_ones(4);
    const auto it = b.config.find(pci_config_place(address));
    if (it == b.config.end()) return all_ones(4);
    switch (pci_config_register(address)) {
    case PCI_REG_ID:
        return it->second.id;
    case PCI_REG_BAR3:
        return it->second.bar3;
    default:
        // A function that exists reads 0 from registers the fake does not model.
        return 0;
    }
}

}  // namespace

void reset() {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    b.config.clear();
    b.queued.clear();
    b.sticky.clear();
    b.record.clear();
    b.unusable.clear();
    b.enable_result = 0;
    b.config_reads = 0;
    // g_lock_held is not reset here: it mirrors a lock that may be held right now.
    g_mode = Mode::record;
    g_lock_entries = 0;
    g_unlocked_accesses = 0;
}

void add_function(uint32_t bus_no, uint32_t device, uint32_t function, uint32_t id, uint32_t bar3) {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    b.config[pci_place(bus_no, device, function)] = Function{id, bar3};
}

void add_card(uint32_t bus_no, uint32_t device, uint32_t function, uint32_t bar3) {
    add_function(bus_no, device, function, KMC2615_PCI_ID, bar3);
}

uint64_t config_reads() {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    return b.config_reads;
}

void queue_read(uint16_t port, uint32_t value) {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    b.queued[port].push_back(value);
}

void set_read(uint16_t port, uint32_t value) {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    b.sticky[port] = value;
}

std::vector<Access> take() {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    std::vector<Access> out;
    // Swapping under the lock means no access can slip in between copying the record and emptying
    // it.
    out.swap(b.record);
    return out;
}

void set_enable_result(int result) {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    b.enable_result = result;
}

void set_window_usable(uint32_t base, bool usable) {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    if (usable) {
        b.unusable.erase(base);
    } else {
        b.unusable.insert(base);
    }
}

void set_mode(Mode mode) {
    g_mode = mode;
}
void set_delay_ns(uint32_t ns) {
    g_delay_ns = ns;
}
uint64_t lock_entries() {
    return g_lock_entries;
}
bool lock_held() {
    return g_lock_held;
}
uint64_t unlocked_accesses() {
    return g_unlocked_accesses;
}

}  // namespace kmc::recording

namespace kmc::platform {

using namespace kmc::recording;

uint32_t port_read(uint16_t port, unsigned width) {
    // The mode is tested before the mutex is taken, so discard and delay runs are not slowed by
    // locking.
    switch (g_mode.load(std::memory_order_relaxed)) {
    case Mode::discard:
        return 0;
    case Mode::delay:
        spin(g_delay_ns.load(std::memory_order_relaxed));
        return 0;
    case Mode::record:
        break;
    }
    // Must come before the lock below, since config_read takes the same non-recursive mutex. A
    // narrower read of this port is treated as a card port.
    if (port == PCI_CONFIG_DATA && width == 4) return config_read();
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    uint32_t value = 0;
    auto q = b.queued.find(port);
    // With 1 and 2 queued and 7 sticky, successive reads give 1, 2, 7, 7.
    if (q != b.queued.end() && !q->second.empty()) {
        value = q->second.front();
        q->second.pop_front();
    } else if (auto s = b.sticky.find(port); s != b.sticky.end()) {
        value = s->second;
    }
    b.record.push_back(Access{port, value, static_cast<uint8_t>(width), false});
    if (!g_lock_held.load(std::memory_order_relaxed)) ++g_unlocked_accesses;
    return value;
}

void port_write(uint16_t port, uint32_t value, unsigned width) {
    switch (g_mode.load(std::memory_order_relaxed)) {
    case Mode::discard:
        return;
    case Mode::delay:
        spin(g_delay_ns.load(std::memory_order_relaxed));
        return;
    case Mode::record:
        break;
    }
    if (port == PCI_CONFIG_ADDRESS && width == 4) {
        t_config_address = value;
        return;
    }
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    b.record.push_back(Access{port, value, static_cast<uint8_t>(width), true});
    if (!g_lock_held.load(std::memory_order_relaxed)) ++g_unlocked_accesses;
}

int enable_port_access() {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    return b.enable_result;
}

bool window_usable(uint32_t base) {
    Bus& b = bus();
    const std::lock_guard<std::mutex> g(b.m);
    return b.unusable.count(base) == 0;
}

void commit_windows() {}
void release_windows() {}

void lock_enter() {
    g_card_lock.lock();
    g_lock_held.store(true, std::memory_order_relaxed);
    g_lock_entries.fetch_add(1, std::memory_order_relaxed);
}

void lock_leave() {
    // Cleared while the lock is still held; after the unlock it could wipe out the flag just set
    // by the next owner.
    g_lock_held.store(false, std::memory_order_relaxed);
    g_card_lock.unlock();
}

}  // namespace kmc::platform
