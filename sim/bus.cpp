/*
 * Routes port accesses to PCI configuration space or to a card's register window, and gives them
 * their virtual time. Public calls hold the mutex throughout and, apart from reset, run load()
 * first, so the bus sets itself up on first use. A configuration read takes two accesses: a write
 * stores the address, then a read of the data port looks its place up in g_place. The cards, their
 * places and the trace sit in static arrays outside the object, guarded by the same mutex.
 */
#include "sim/bus.h"

#include <climits>

#include "core/card_facts.h"

namespace kmc::sim {
namespace {

// The card at load: bus 1, device 0, function 0, I/O window at 0xE000.
constexpr uint8_t LOAD_BUS = 1;
// Bit 0 marks an I/O BAR, and window_of skips a slot without it; the base is what the mask leaves.
constexpr uint32_t LOAD_BAR3 = 0x0000E001;

uint16_t place_key(uint32_t bus_no, uint32_t device, uint32_t function) {
    return static_cast<uint16_t>(pci_place(bus_no, device, function));
}

// Large tables live outside the Bus object so that they stay zero-filled
// (not stored in the library file) until used.
kmcsim_access g_trace[TRACE_CAPACITY];
// Configuration place (bus << 8 | device << 3 | function) -> card number + 1.
uint8_t g_place[PCI_PLACE_MASK + 1];
// The card's place, by card number.
uint16_t g_place_of[MAX_BUS_CARDS];
// The cards: all zeros until powered on, so they too cost no space in the file.
constinit Card g_cards[MAX_BUS_CARDS];

// Constant initialisation makes the bus usable from other static initialisers, whatever their
// order.
constinit Bus g_bus;

}  // namespace

// Does no range check: callers keep card within 0 to card_count_ - 1.
Card& Bus::card_at(int card) {
    return g_cards[card];
}

Bus& bus() {
    return g_bus;
}

void Bus::empty() {
    // Clears only the occupied places, so it must run before card_count_ goes to 0.
    for (int i = 0; i < card_count_; ++i) g_place[g_place_of[i]] = 0;
    card_count_ = 0;
    config_address_ = 0;
    tracing_ = false;
    trace_head_ = 0;
    trace_count_ = 0;
    trace_dropped_ = 0;
}

void Bus::load() {
    if (loaded_) return;
    loaded_ = true;
    empty();
    slots_[0].bar3 = LOAD_BAR3;
    g_cards[0].power_on();
    g_place_of[0] = place_key(LOAD_BUS, 0, 0);
    g_place[g_place_of[0]] = 1;
    card_count_ = 1;
}

Card* Bus::window_of(uint16_t port, uint16_t& offset) {
    for (int i = 0; i < card_count_; ++i) {
        const uint32_t bar3 = slots_[i].bar3;
        if ((bar3 & PCI_BAR_IO_SPACE) == 0) continue;
        // A port below the base wraps to a huge unsigned value, so the one comparison below checks
        // both ends: 0xDFFF against base 0xE000 gives 0xFFFFFFFF.
        const uint32_t from_base = port - (bar3 & PCI_BAR_IO_MASK);
        if (from_base < CARD_WINDOW_PORTS) {
            offset = static_cast<uint16_t>(from_base);
            return &g_cards[i];
        }
    }
    return nullptr;
}

uint32_t Bus::config_read() const {
    if (!pci_config_enabled(config_address_)) return all_ones(4);
    const uint8_t place = g_place[pci_config_place(config_address_)];
    // Place 0 means no card there. All ones is what a PCI host returns for an absent device, so a
    // bus scan passes on.
    if (place == 0) return all_ones(4);
    switch (pci_config_register(config_address_)) {
    case PCI_REG_ID:
        return KMC2615_PCI_ID;
    case PCI_REG_BAR3:
        return slots_[place - 1].bar3;
    default:
        return 0;
    }
}

void Bus::record(uint16_t port, uint32_t value, unsigned width, bool write, Time t) {
    // A full trace keeps its oldest records and counts the new ones it turns away.
    if (trace_count_ == TRACE_CAPACITY) {
        ++trace_dropped_;
        return;
    }
    g_trace[(trace_head_ + trace_count_) % TRACE_CAPACITY] =
        kmcsim_access{time_to_seconds(t), value, port, static_cast<uint8_t>(width),
                      static_cast<uint8_t>(write ? 1 : 0)};
    ++trace_count_;
}

uint32_t Bus::read(uint16_t port, unsigned width) {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    // This value stands when no card decodes the port or the access to a card is not 16 bits wide.
    uint32_t value = all_ones(width);
    Time t = -1;  // the clock is read only when something needs it
    uint16_t offset = 0;
    if (port == PCI_CONFIG_DATA && width == 4) {
        value = config_read();
    } else if (port == PCI_CONFIG_ADDRESS && width == 4) {
        value = config_address_;
    } else if (Card* card = window_of(port, offset)) {
        // Card registers take 16-bit accesses only.
        if (width == 2) {
            t = now();
            value = card->read(offset, t);
        }
    }
    // Reuses the time the card was given, so that the record and the card agree on when the access
    // happened.
    if (tracing_) record(port, value, width, false, t < 0 ? now() : t);
    return value;
}

void Bus::write(uint16_t port, uint32_t value, unsigned width) {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    value &= all_ones(width);
    Time t = -1;
    uint16_t offset = 0;
    if (port == PCI_CONFIG_ADDRESS && width == 4) {
        config_address_ = value;
    } else if (Card* card = window_of(port, offset)) {
        if (width == 2) {
            t = now();
            card->write(offset, static_cast<uint16_t>(value), t);
        }
    }
    // Writes of 0xCFC and of ports no card decodes go nowhere.
    if (tracing_) record(port, value, width, true, t < 0 ? now() : t);
}

int Bus::reset() {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    // Set without calling load(), so the bus stays without cards until add_card.
    loaded_ = true;
    empty();
    clock_.reset();
    return 0;
}

int Bus::add_card(uint8_t bus_no, uint8_t device, uint8_t function, uint32_t bar3) {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    const uint16_t key = place_key(bus_no, device, function);
    // The load() above may just have placed the default card, whose place is then taken like any
    // other.
    if (g_place[key] != 0 || card_count_ == MAX_BUS_CARDS) return -1;
    const int card = card_count_++;
    slots_[card].bar3 = bar3;
    g_cards[card].power_on();
    g_place_of[card] = key;
    g_place[key] = static_cast<uint8_t>(card + 1);
    return card;
}

int Bus::use_manual_clock() {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    clock_.use_manual(host());
    return 0;
}

int Bus::use_real_clock(double rate) {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    // Reads the host clock directly, because host() gives 0 while the clock is still manual.
    clock_.use_real(rate, host_now());
    return 0;
}

int Bus::advance(Time delta) {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    // Only the clock moves here; a card carries out the events in between when it is next
    // accessed.
    return clock_.advance(delta, host()) ? 0 : -1;
}

Time Bus::time() {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    return now();
}

double Bus::next_event() {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    // One reading serves all cards, so their answers refer to the same moment.
    const Time t = now();
    double next = -1;
    for (int c = 0; c < card_count_; ++c) {
        const double at = card_at(c).next_event(t);
        if (at >= 0 && (next < 0 || at < next)) next = at;
    }
    return next;
}

int Bus::set_trace(bool on) {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    // Switching on starts an empty record, even if tracing was already on; switching off leaves
    // the records for read_trace.
    if (on) {
        trace_head_ = 0;
        trace_count_ = 0;
        trace_dropped_ = 0;
    }
    tracing_ = on;
    return 0;
}

int Bus::read_trace(kmcsim_access* out, int max) {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    const size_t n =
        trace_count_ < static_cast<size_t>(max) ? trace_count_ : static_cast<size_t>(max);
    // Copies oldest first and wraps at the end of the array: from head 1048570, ten records come
    // from 1048570 to 1048575 and then 0 to 3. They are then removed, so the next call goes on
    // after them.
    for (size_t i = 0; i < n; ++i) out[i] = g_trace[(trace_head_ + i) % TRACE_CAPACITY];
    trace_head_ = (trace_head_ + n) % TRACE_CAPACITY;
    trace_count_ -= n;
    return static_cast<int>(n);
}

int Bus::trace_dropped() {
    const std::lock_guard<platform::StaticMutex> guard(mutex_);
    load();
    // The count is 64-bit and is capped rather than wrapped into a negative int.
    return trace_dropped_ > INT_MAX ? INT_MAX : static_cast<int>(trace_dropped_);
}

}  // namespace kmc::sim
