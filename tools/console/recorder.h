// The motion record behind `plot`: every axis of every simulated card,
// sampled on virtual time as the motion watch reads it. On the manual clock the console samples as
// it moves the clock on; on the real clock a thread samples at a steady pace.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "library.h"
#include "watch.h"

namespace kmc::console {

inline constexpr int AXES = KMC_AXIS_COUNT;
inline constexpr int MAX_CARDS = KMC_MAX_CARDS;

struct AxisState {
    int32_t command_pos = 0;
    int32_t actual_pos = 0;
    double speed = 0.0;  // pulses per second, negative moving minus
    bool driving = false;

    bool operator==(const AxisState&) const = default;
};

// Samples of `cards` cards: state(i, card, axis) is the axis at times[i].
struct Series {
    int cards = 0;
    std::vector<double> times;
    std::vector<AxisState> states;

    std::size_t size() const { return times.size(); }
    const AxisState& state(std::size_t i, int card, int axis) const {
        return states[(i * static_cast<std::size_t>(cards) + static_cast<std::size_t>(card)) *
                          AXES +
                      static_cast<std::size_t>(axis - 1)];
    }
};

class Recorder {
public:
    explicit Recorder(const watch::Api& api) : api_(api) {}
    ~Recorder() { stop_sampling(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Counts the cards on the simulated bus and starts an empty record.
    void rescan();
    int cards() const;
    // Records the state of every axis now.
    void sample();
    // The record since the last take; the record starts again from the
    // last sample.
    Series take();

    // A thread that samples every `period` seconds of machine time.
    void start_sampling(double period);
    void stop_sampling();

private:
    // The record is capped: past this many samples every second one goes.
    static constexpr std::size_t MAX_SAMPLES = 1u << 20;

    void sample_locked();

    const watch::Api& api_;
    mutable std::mutex mutex_;
    Series series_;
    std::thread thread_;
    std::condition_variable wake_;
    bool stop_ = false;
};

}  // namespace kmc::console
