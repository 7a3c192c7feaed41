// Virtual time of the simulated cards, in whole nanoseconds. Two modes: real
// (virtual time follows the host's monotonic clock times a rate) and manual
// (it moves only when told). The clock is a pure function of the host times
// it is given, so tests can drive it without sleeping; the bus feeds it the
// monotonic clock and serialises every call.
#pragma once

#include <cstdint>

namespace kmc::sim {

using Time = int64_t;  // virtual nanoseconds
inline constexpr Time NS_PER_SECOND = 1'000'000'000;

// Seconds as whole nanoseconds (nearest). False for a negative, non-finite
// or unrepresentable value.
bool seconds_to_time(double seconds, Time& out);
constexpr double time_to_seconds(Time t) {
    return static_cast<double>(t) / 1e9;
}

// The host's monotonic clock.
Time host_now();

class Clock {
public:
    // The state at load: real mode, rate 1, not yet anchored to the host
    // clock, so virtual time starts at 0 on first use.
    constexpr Clock() = default;

    // Manual mode at virtual time 0.
    void reset();
    // Freezes virtual time where it is.
    void use_manual(Time host);
    // Follows the host clock from where virtual time is, at `rate` (> 0).
    void use_real(double rate, Time host);
    // Moves virtual time on by delta >= 0, in either mode; false (nothing
    // changed) when the result would not be representable.
    bool advance(Time delta, Time host);

    bool manual() const { return manual_; }
    // Current virtual time; never goes backwards.
    Time now(Time host);

private:
    Time real_now(Time host) const;

    bool manual_ = false;
    bool anchored_ = false;
    double rate_ = 1.0;
    Time base_virtual_ = 0;  // virtual time at base_host_ (real) or now (manual)
    Time base_host_ = 0;
    Time last_ = 0;
};

}  // namespace kmc::sim
