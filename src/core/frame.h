// The call frame every exported function follows: validate without the
// lock, enter card_lock through one guard, run the register sequence on the
// card, leave the lock exactly once, return.
#pragma once

#include <cstdint>

#include "core/protocol.h"
#include "core/state.h"
#include "kmc2615const.h"
#include "platform/backend.h"

namespace kmc {

inline constexpr int32_t RESULT_OK = KMC_OK;
inline constexpr int32_t RESULT_INVALID = KMC_INVALID_ARGUMENT;
inline constexpr int32_t RESULT_IO_INVALID = KMC_IO_INVALID;  // digital I/O functions

static_assert(MAX_CARDS == KMC_MAX_CARDS && AXES == KMC_AXIS_COUNT);

// card_lock, held for the lifetime of the guard.
class CardLock {
public:
    CardLock() { platform::lock_enter(); }
    ~CardLock() { platform::lock_leave(); }
    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;
};

inline bool valid_card(int32_t card) {
    return card >= 0 && card < g_state.card_count.load(std::memory_order_acquire);
}
inline bool valid_axis(int32_t axis) {
    return axis >= 1 && axis <= AXES;
}
inline bool valid_card_axis(int32_t card, int32_t axis) {
    return valid_card(card) && valid_axis(axis);
}
// The axes of a multi-axis call: each in 1..4, no two equal.
inline bool valid_axis_group(const int32_t* axes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (!valid_axis(axes[i])) return false;
        for (int32_t j = 0; j < i; ++j) {
            if (axes[j] == axes[i]) return false;
        }
    }
    return true;
}

// The state of one card, reachable only with card_lock held.
struct LockedCard {
    CardIo io;
    CardShadow& shadow;
    AxisShadow& axis_shadow(Axis axis) const { return shadow.axis[axis.index()]; }
};

inline LockedCard locked_card(int32_t card) {
    return LockedCard{CardIo(g_state.card_base[card].load(std::memory_order_relaxed)),
                      g_state.cards[card]};
}

// Runs body(LockedCard&) under card_lock when the card is valid and ok holds;
// otherwise returns `invalid` without the lock.
template <class Body>
int32_t card_call(int32_t card, bool ok, int32_t invalid, Body&& body) {
    if (!valid_card(card) || !ok) return invalid;
    const CardLock lock;
    LockedCard c = locked_card(card);
    return body(c);
}

template <class Body>
int32_t card_call(int32_t card, Body&& body) {
    return card_call(card, true, RESULT_INVALID, static_cast<Body&&>(body));
}

// The same for one axis: body(LockedCard&, Axis).
template <class Body>
int32_t axis_call(int32_t card, int32_t axis, bool ok, Body&& body) {
    if (!valid_card_axis(card, axis) || !ok) return RESULT_INVALID;
    const CardLock lock;
    LockedCard c = locked_card(card);
    return body(c, Axis(axis));
}

template <class Body>
int32_t axis_call(int32_t card, int32_t axis, Body&& body) {
    return axis_call(card, axis, true, static_cast<Body&&>(body));
}

}  // namespace kmc
