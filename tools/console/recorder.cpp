/*
 * Records the state of the axes over virtual time into one Series that the mutex guards. Samples
 * come from direct calls or from a background thread, and both go through sample_locked, which
 * must run with the mutex held. Storage is flat, cards times AXES states per sample, so times and
 * states must grow and shrink together.
 */
#include "recorder.h"

#include "interrupt.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace kmc::console {

// Counts cards from 0 up to the first whose axis 1 cannot be read, and discards the old record.
void Recorder::rescan() {
    const std::lock_guard lock(mutex_);
    int n = 0;
    while (n < MAX_CARDS && watch::read_axis(api_, n, 1, watch::Detail::Motion).ok) ++n;
    series_ = Series{};
    series_.cards = n;
}

int Recorder::cards() const {
    const std::lock_guard lock(mutex_);
    return series_.cards;
}

void Recorder::sample() {
    const std::lock_guard lock(mutex_);
    sample_locked();
}

void Recorder::sample_locked() {
    Series& s = series_;
    if (s.cards == 0) return;
    double t = 0.0;
    api_.kmcsim_time(&t);
    const std::size_t width = static_cast<std::size_t>(s.cards) * AXES;
    std::vector<AxisState> now(width);
    for (int c = 0; c < s.cards; ++c) {
        for (int a = 1; a <= AXES; ++a) {
            const watch::AxisReading k = watch::read_axis(api_, c, a, watch::Detail::Motion);
            // An axis that cannot be read keeps a default state, so the row keeps its full width.
            if (!k.ok) continue;
            now[static_cast<std::size_t>(c) * AXES + static_cast<std::size_t>(a - 1)] =
                AxisState{k.command_pos, k.actual_pos, k.speed, k.driving};
        }
    }
    const std::size_t n = s.size();
    auto same = [&](std::size_t i) {
        return std::equal(now.begin(), now.end(), s.states.begin() + static_cast<long>(i * width));
    };
    if (n > 0 && t <= s.times[n - 1]) {
        // No time has passed: the latest state replaces the last sample
        // unless it changed (a position loaded at once), which gets its own.
        if (same(n - 1)) return;
    } else if (n >= 2 && same(n - 1) && same(n - 2)) {
        // A run of equal states keeps its first and its last sample.
        s.times[n - 1] = t;
        return;
    }
    s.times.push_back(t);
    s.states.insert(s.states.end(), now.begin(), now.end());
    if (s.size() > MAX_SAMPLES) {
        Series thin;
        thin.cards = s.cards;
        // Drops every second sample, which bounds memory while the record still reaches back to
        // its first sample.
        for (std::size_t i = 0; i < s.size(); i += 2) {
            thin.times.push_back(s.times[i]);
            const auto from = s.states.begin() + static_cast<long>(i * width);
            thin.states.insert(thin.states.end(), from, from + static_cast<long>(width));
        }
        s = std::move(thin);
    }
}

Series Recorder::take() {
    const std::lock_guard lock(mutex_);
    sample_locked();
    Series out = series_;
    Series& s = series_;
    // The last sample stays behind, so the next record starts from the position where this one
    // ended.
    if (s.size() > 1) {
        const std::size_t width = static_cast<std::size_t>(s.cards) * AXES;
        s.times.erase(s.times.begin(), s.times.end() - 1);
        s.states.erase(s.states.begin(), s.states.end() - static_cast<long>(width));
    }
    return out;
}

void Recorder::start_sampling(double period) {
    // Assigning to a std::thread that is still joinable would end the program.
    stop_sampling();
    stop_ = false;
    const auto step = std::chrono::duration<double>(period);
    const InterruptsHeld held;  // Ctrl-C goes to the console's thread
    thread_ = std::thread([this, step] {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            sample_locked();
            // Releases the mutex while waiting, so other threads can sample and take; a stop
            // request ends the wait early.
            wake_.wait_for(lock, step, [this] { return stop_; });
        }
    });
}

void Recorder::stop_sampling() {
    if (!thread_.joinable()) return;
    {
        // Setting the flag under the mutex keeps the wake-up from slipping between the thread's
        // check and its wait.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Must run with the mutex released, because the thread needs it to leave its wait.
    thread_.join();
}

}  // namespace kmc::console
