// The virtual PCI bus: configuration mechanism #1 on 0xCF8/0xCFC answering
// for the cards placed on it, the cards' 16-port register windows, the
// virtual clock and the record of port accesses. One process-wide bus; every
// call is serialised by its own mutex, so the port backend and the simulator
// interface may be used from any thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "kmc2615sim.h"
#include "platform/static_mutex.h"
#include "sim/card.h"
#include "sim/clock.h"

namespace kmc::sim {

inline constexpr int MAX_BUS_CARDS = 32;
inline constexpr size_t TRACE_CAPACITY = size_t{1} << 20;

class Bus {
public:
    constexpr Bus() = default;

    // Port accesses of 1, 2 or 4 bytes; reads return the value zero-extended.
    uint32_t read(uint16_t port, unsigned width);
    void write(uint16_t port, uint32_t value, unsigned width);

    // The simulator interface. Arguments are range-checked by the caller;
    // what needs the bus's state (a free place, a known card, a time still
    // to come) is checked here. -1 means nothing changed.
    int reset();
    int add_card(uint8_t bus, uint8_t device, uint8_t function, uint32_t bar3);
    int use_manual_clock();
    int use_real_clock(double rate);
    int advance(Time delta);
    Time time();
    // The earliest event any card has planned, in seconds, or -1.
    double next_event();
    int set_trace(bool on);
    int read_trace(kmcsim_access* out, int max);
    int trace_dropped();

    // Runs body(Card&, Time now) on a card under the bus lock; -1 for an
    // unknown card number, otherwise body's result.
    template <class Body>
    int with_card(int card, Body&& body) {
        const std::lock_guard<platform::StaticMutex> guard(mutex_);
        load();
        if (card < 0 || card >= card_count_) return -1;
        return body(card_at(card), now());
    }

private:
    struct Slot {
        uint32_t bar3 = 0;
    };
    static Card& card_at(int card);  // the cards are kept outside the Bus object

    void load();  // the bus at load: one card, real clock, no record
    void empty();
    // The host clock, read only when virtual time follows it.
    Time host() const { return clock_.manual() ? 0 : host_now(); }
    Time now() { return clock_.now(host()); }
    Card* window_of(uint16_t port, uint16_t& offset);
    uint32_t config_read() const;
    void record(uint16_t port, uint32_t value, unsigned width, bool write, Time t);

    platform::StaticMutex mutex_;
    bool loaded_ = false;
    Clock clock_;
    uint32_t config_address_ = 0;  // last 32-bit write of 0xCF8
    int card_count_ = 0;
    Slot slots_[MAX_BUS_CARDS]{};
    bool tracing_ = false;
    size_t trace_head_ = 0;  // oldest record
    size_t trace_count_ = 0;
    uint64_t trace_dropped_ = 0;
};

Bus& bus();

}  // namespace kmc::sim
