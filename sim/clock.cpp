/*
 * Turns host clock readings into virtual time. now() scales the host time elapsed since an anchor
 * pair (base_host_, base_virtual_) and keeps the highest result in last_, which alone holds the
 * time in manual mode. The mode switches and advance() call now() first, so last_ is current
 * before they change anything.
 */
#include "sim/clock.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace kmc::sim {
namespace {

constexpr Time TIME_MAX = std::numeric_limits<Time>::max();
// The largest double that converts to a Time without overflow.
constexpr double TIME_MAX_AS_DOUBLE = 9.2233720368547748e18;

Time saturating_add(Time a, Time b) {  // a, b >= 0
    return a > TIME_MAX - b ? TIME_MAX : a + b;
}

}  // namespace

bool seconds_to_time(double seconds, Time& out) {
    if (!std::isfinite(seconds) || seconds < 0.0) return false;
    const double ns = std::nearbyint(seconds * 1e9);
    if (ns >= TIME_MAX_AS_DOUBLE) return false;
    out = static_cast<Time>(ns);
    return true;
}

Time host_now() {
    const auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

void Clock::reset() {
    *this = Clock{};
    manual_ = true;
}

Time Clock::real_now(Time host) const {
    // A host time before the anchor counts as no time elapsed.
    const Time elapsed = host > base_host_ ? host - base_host_ : 0;
    const double scaled = std::nearbyint(static_cast<double>(elapsed) * rate_);
    const Time delta = scaled >= TIME_MAX_AS_DOUBLE ? TIME_MAX : static_cast<Time>(scaled);
    return saturating_add(base_virtual_, delta);
}

Time Clock::now(Time host) {
    if (manual_) return last_;
    if (!anchored_) {
        anchored_ = true;
        base_host_ = host;
        base_virtual_ = last_;
    }
    const Time t = real_now(host);
    if (t > last_) last_ = t;
    return last_;
}

void Clock::use_manual(Time host) {
    now(host);
    manual_ = true;
}

void Clock::use_real(double rate, Time host) {
    // Re-anchoring here applies the new rate only from now on: after 10 s at rate 2, a change to 1
    // continues from 20 s instead of recomputing 10 s.
    const Time t = now(host);
    manual_ = false;
    anchored_ = true;
    base_host_ = host;
    base_virtual_ = t;
    rate_ = rate;
}

bool Clock::advance(Time delta, Time host) {
    const Time t = now(host);
    if (delta > TIME_MAX - t) return false;
    last_ = t + delta;
    // The anchor moves too; otherwise now() would stay at last_ until the host made up delta.
    if (!manual_) base_virtual_ = saturating_add(base_virtual_, delta);
    return true;
}

}  // namespace kmc::sim
