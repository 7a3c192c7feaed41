// Time, axis state and `wait`.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

#include "console.h"
#include "interrupt.h"
#include "parse.h"
#include "plan.h"
#include "text.h"

namespace kmc::console {
namespace {

// Steps of the manual clock between two events while an axis drives: a
// drive of any length costs a bounded number of steps.
constexpr double STEPS_PER_SPAN = 10000;

// Pulses between two 32-bit positions, across a wrap-around.
int64_t distance(int32_t from, int32_t to) {
    const auto d = static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    return d < 0 ? -static_cast<int64_t>(d) : d;
}

double offset(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// How far along an arc one of its axes is, from the positions of both: the
// angle swept is followed from reading to reading (each less than half a
// turn from the last), and the axis's pulses follow from the angle. Where
// the axes stand at the arc's end, the count is the arc's.
class ArcProgress {
public:
    ArcProgress(const PlannedArc& arc, int axis, int64_t travel)
        : arc_(arc),
          index_(axis == arc.x_axis ? 0 : 1),
          travel_(travel),
          r_(std::hypot(arc.cx, arc.cy)),
          a0_(std::atan2(-arc.cy, -arc.cx)),
          sweep_(arc_sweep(arc.cx, arc.cy, arc.ex, arc.ey, arc.clockwise)),
          angle_(a0_) {
        const double a1 = arc.clockwise ? a0_ - sweep_ : a0_ + sweep_;
        end_x_ = arc.cx + r_ * std::cos(a1);
        end_y_ = arc.cy + r_ * std::sin(a1);
    }

    void see(int32_t x, int32_t y) {
        const double dx = offset(arc_.x0, x), dy = offset(arc_.y0, y);
        if (dx == arc_.cx && dy == arc_.cy) return;
        const double angle = std::atan2(dy - arc_.cy, dx - arc_.cx);
        double d = angle - angle_;
        while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
        while (d <= -std::numbers::pi) d += 2 * std::numbers::pi;
        angle_ = angle;
        swept_ += arc_.clockwise ? -d : d;
        at_end_ =
            std::fabs(dx - end_x_) <= 1.5 && std::fabs(dy - end_y_) <= 1.5 && swept_ > sweep_ / 2;
    }

    int64_t done() const {
        if (at_end_) return travel_;
        const auto p = arc_pulses(r_, a0_, std::clamp(swept_, 0.0, sweep_), arc_.clockwise);
        return std::min(p[static_cast<std::size_t>(index_)], travel_);
    }

private:
    PlannedArc arc_;
    int index_;
    int64_t travel_;
    double r_, a0_, sweep_, angle_;
    double end_x_ = 0, end_y_ = 0;
    double swept_ = 0;
    bool at_end_ = false;
};

// The progress line from its pieces, within `columns`: the bar narrows
// first, then the last pieces go.
std::string progress_line(int columns, double fraction, int spin, std::vector<std::string> pieces) {
    constexpr int BAR = 30, MIN_BAR = 8;
    auto tail_size = [&] {
        std::size_t n = 0;
        for (const std::string& p : pieces) n += p.size() + 2;
        return static_cast<int>(n);
    };
    while (pieces.size() > 1 && columns - 4 - tail_size() < MIN_BAR) pieces.pop_back();
    const int width = std::clamp(columns - 4 - tail_size(), MIN_BAR, BAR);
    std::string bar(static_cast<std::size_t>(width), ' ');
    if (fraction >= 0) {
        const int fill = static_cast<int>(std::min(1.0, fraction) * width);
        for (int i = 0; i < fill; ++i) bar[static_cast<std::size_t>(i)] = '#';
    } else {
        bar.replace(static_cast<std::size_t>(spin % (width - 2)), 3, "<=>");
    }
    std::string line = "  [" + bar + "]";
    for (const std::string& p : pieces) (line += "  ") += p;
    if (line.size() > static_cast<std::size_t>(columns))
        line.resize(static_cast<std::size_t>(columns));
    return line;
}

}  // namespace

bool Console::clock_seconds(std::string_view cmd, std::string_view what, std::string_view word,
                            double& out, std::string& error) {
    double v = 0;
    std::string why;
    if (auto e = parse_real(word, v)) {
        why = *e;
    } else if (std::isnan(v)) {
        why = cat("'", word, "' is not a number");
    } else if (v < 0) {
        why = cat("'", word, "' is negative");
    } else if (v > CLOCK_LIMIT) {
        why = cat("'", word, "' s is beyond what the virtual clock holds (",
                  std::to_string(static_cast<long long>(CLOCK_LIMIT)), " s)");
    } else {
        out = v;
        return true;
    }
    error = cat(cmd, ": ", what, ": ", why);
    return false;
}

void Console::apply_clock() {
    if (!sim_) return;
    recorder_->stop_sampling();
    if (options_.manual_clock) {
        sim_->use_manual_clock();
    } else {
        sim_->use_real_clock(options_.rate);
        // Samples about every sample period of virtual time, but not faster
        // than a thousand a second of machine time.
        recorder_->start_sampling(std::clamp(sample_period_ / options_.rate, 0.001, 1.0));
    }
}

double Console::now() const {
    if (!sim_) return machine_seconds();
    double t = 0.0;
    sim_->time(&t);
    return t;
}

void Console::step_clock(double limit) {
    const double t = now();
    if (!(limit > t)) return;
    double next = -1;
    sim_->next_event(&next);
    double dt = (next > t && next < limit ? next : limit) - t;
    bool driving = false;
    for (int c = 0; c < recorder_->cards() && !driving; ++c) {
        for (int a = 1; a <= AXES && !driving; ++a) {
            kmcsim_axis s{};
            driving = sim_->get_axis(c, a, &s) == 0 && s.driving != 0;
        }
    }
    // While an axis drives the record takes a sample each sample period,
    // or each STEPS_PER_SPAN-th of the time to the next event.
    if (driving) dt = std::min(dt, std::max(sample_period_, dt / STEPS_PER_SPAN));
    // Whole nanoseconds, rounded up so that an event at the end of the step
    // is carried out; at least one, and at least what the time still tells
    // apart from itself.
    const double ns = std::max({1.0, std::ceil(dt * 1e9 - 1e-6), std::ceil(t * 1e-6)});
    sim_->advance(ns / 1e9);
    recorder_->sample();
}

bool Console::pass_time(double seconds) {
    if (!(seconds > 0)) return !interrupted();
    if (sim_ && options_.manual_clock) {
        const double target = now() + seconds;
        while (now() < target) {
            if (interrupted()) return false;
            step_clock(target);
        }
        return true;
    }
    // Slept in short slices, so that Ctrl-C ends it at once.
    const double rate = sim_ ? options_.rate : 1.0;
    const double end = machine_seconds() + seconds / rate;
    for (;;) {
        if (interrupted()) return false;
        const double left = end - machine_seconds();
        if (left <= 0) return true;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.02)));
    }
}

bool Console::read_axis(int card, int axis, AxisState& s) const {
    if (sim_) {
        kmcsim_axis a{};
        if (sim_->get_axis(card, axis, &a) != 0) return false;
        s = AxisState{a.command_pos, a.actual_pos, a.speed, a.driving != 0};
        return true;
    }
    // On a real card through the library: status, positions, speed in the
    // card's speed units.
    const auto get_status = KMC_LIB(lib_, get_status);
    const auto get_command_pos = KMC_LIB(lib_, get_command_pos);
    const auto get_actual_pos = KMC_LIB(lib_, get_actual_pos);
    const auto get_speed = KMC_LIB(lib_, get_speed);
    if (!get_status || !get_command_pos || !get_actual_pos || !get_speed) return false;
    int32_t status = 0, command = 0, actual = 0, speed = 0;
    if (get_status(card, axis, &status) != 0) return false;
    get_command_pos(card, axis, &command);
    get_actual_pos(card, axis, &actual);
    get_speed(card, axis, &speed);
    s = AxisState{command, actual, static_cast<double>(speed), status != 0};
    return true;
}

void Console::note_motion(const Function& f, const Value* args, int card,
                          const std::array<AxisState, 4>& before, unsigned idle_before) {
    std::array<int32_t, 4> from{};
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = before[i].command_pos;
    std::vector<PlannedAxis> planned;
    if (takes_distance(f)) planned = planned_travel(f, args, from);
    const std::optional<PlannedArc> arc = planned_arc(f, args, from);
    // The axes this call set going drive together: a drive, a path, homing.
    unsigned group = 0;
    for (int a = 1; a <= AXES; ++a) {
        AxisState s;
        if ((idle_before >> (a - 1) & 1) != 0 && read_axis(card, a, s) && s.driving)
            group |= 1u << (a - 1);
    }
    for (int a = 1; a <= AXES; ++a) {
        if ((group >> (a - 1) & 1) == 0) continue;
        int64_t travel = -1;
        for (const PlannedAxis& p : planned)
            if (p.axis == a) travel = p.travel;
        started_by_[static_cast<std::size_t>(card)][static_cast<std::size_t>(a - 1)] = f.name;
        plans_[static_cast<std::size_t>(card)][static_cast<std::size_t>(a - 1)] =
            Plan{true, from[static_cast<std::size_t>(a - 1)], travel, group, arc};
    }
}

Console::Outcome Console::wait(const Words& w, std::string& error) {
    if (w.size() < 3 || w.size() > 4) {
        error = "wait: expects 2 or 3 arguments (CARD AXIS [TIMEOUT]), got " +
                std::to_string(w.size() - 1);
        return Outcome::Error;
    }
    int64_t card = 0, axis = 0;
    double timeout = 600.0;
    if (auto e = parse_int(w[1], 0, MAX_CARDS - 1, card)) {
        error = "wait: CARD: " + *e;
        return Outcome::Error;
    }
    if (auto e = parse_int(w[2], 1, AXES, axis)) {
        error = "wait: AXIS: " + *e;
        return Outcome::Error;
    }
    if (w.size() == 4 && !clock_seconds("wait", "TIMEOUT", w[3], timeout, error))
        return Outcome::Error;
    const int c = static_cast<int>(card), a = static_cast<int>(axis);
    AxisState s;
    if (!read_axis(c, a, s)) {
        error = sim_ ? "wait: there is no card " + std::to_string(c) + " on the simulated bus"
                     : "wait: card " + std::to_string(c) +
                           " does not answer (kmc2615_initial found it?)";
        return Outcome::Error;
    }
    Plan& stored = plans_[static_cast<std::size_t>(c)][static_cast<std::size_t>(a - 1)];
    const Plan plan = stored;
    stored.valid = false;
    const bool planned = plan.valid;
    const unsigned group = planned ? plan.group : 1u << (a - 1);
    const int64_t travel = planned ? plan.travel : -1;

    // The pulses done, from the card's position counters: along an arc from
    // both of its axes, on a straight drive from the start; only where the
    // call told no distance (homing, a continuous drive) from the samples.
    std::optional<ArcProgress> arc;
    if (planned && travel >= 0 && plan.arc && (a == plan.arc->x_axis || a == plan.arc->y_axis))
        arc.emplace(*plan.arc, a, travel);
    const int64_t done_before = planned ? distance(plan.start, s.command_pos) : 0;
    int64_t sampled = 0;
    int32_t last = s.command_pos;
    std::array<AxisState, 4> axes{};
    auto read_group = [&] {
        for (int g = 1; g <= AXES; ++g) {
            if ((group >> (g - 1) & 1) != 0u)
                read_axis(c, g, axes[static_cast<std::size_t>(g - 1)]);
        }
        if (arc) {
            arc->see(axes[static_cast<std::size_t>(plan.arc->x_axis - 1)].command_pos,
                     axes[static_cast<std::size_t>(plan.arc->y_axis - 1)].command_pos);
        }
    };
    const auto done = [&]() -> int64_t {
        if (arc) return arc->done();
        if (travel >= 0) return distance(plan.start, s.command_pos);
        return done_before + sampled;
    };
    // "pos 1200" for one axis, "pos 1:1200 2:-50" for a group.
    auto position_text = [&] {
        std::string p = "pos";
        const bool many = (group & (group - 1)) != 0;
        for (int g = 1; g <= AXES; ++g) {
            if ((group >> (g - 1) & 1) == 0u) continue;
            p += ' ';
            if (many) (p += std::to_string(g)) += ':';
            p += std::to_string(axes[static_cast<std::size_t>(g - 1)].command_pos);
        }
        return p;
    };
    auto speed_text = [&] {
        double v2 = 0;
        for (int g = 1; g <= AXES; ++g) {
            if ((group >> (g - 1) & 1) != 0u) {
                const double v = axes[static_cast<std::size_t>(g - 1)].speed;
                v2 += v * v;
            }
        }
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.0f %s", std::sqrt(v2), sim_ ? "p/s" : "speed units");
        return std::string(buf);
    };
    auto clear_line = [&] {
        if (!options_.terminal) return;
        std::fprintf(out_, "\r\033[K");
        std::fflush(out_);
    };

    const double deadline = now() + timeout;
    const bool stepped = sim_ != nullptr && options_.manual_clock;
    double last_draw = 0.0;
    int spin = 0;
    read_group();
    while (s.driving) {
        if (interrupt_pending()) {
            clear_line();  // before the stop is said
            interrupted();
            error = "wait: interrupted";
            return Outcome::Error;
        }
        if (now() >= deadline) {
            clear_line();
            char t[32];
            std::snprintf(t, sizeof t, "%g", timeout);
            error = "wait: card " + std::to_string(c) + " axis " + std::to_string(a) +
                    " still drives after " + t + " s";
            return Outcome::Error;
        }
        if (stepped) {
            step_clock(deadline);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!read_axis(c, a, s)) break;
        sampled += distance(last, s.command_pos);
        last = s.command_pos;
        if (arc) read_group();
        if (options_.terminal && machine_seconds() - last_draw > 0.05) {
            last_draw = machine_seconds();
            read_group();
            std::string amount;
            if (travel > 0) {
                char buf[64];
                const double f = static_cast<double>(done()) / static_cast<double>(travel);
                std::snprintf(buf, sizeof buf, "%3.0f%%  %" PRId64 "/%" PRId64 " pulses",
                              std::min(1.0, f) * 100, done(), travel);
                amount = buf;
            } else {
                amount = std::to_string(done()) + " pulses";
            }
            char t[32];
            std::snprintf(t, sizeof t, "t %.3f s", now());
            const double fraction =
                travel > 0 ? static_cast<double>(done()) / static_cast<double>(travel) : -1;
            const std::string line = progress_line(line_columns(), fraction, spin++,
                                                   {amount, position_text(), speed_text(), t});
            std::fprintf(out_, "\r\033[K%s", line.c_str());
            std::fflush(out_);
        }
    }
    read_group();
    if (last_draw > 0) clear_line();
    // The pulses done only where the call that set the axis going said how
    // many it asked for; a count of its own would mislead after a homing
    // run clears the counters.
    std::string amount;
    if (travel >= 0) {
        (amount += ' ') += std::to_string(done());
        ((amount += '/') += std::to_string(travel)) += " pulses,";
    }
    std::fprintf(out_, "wait %d %d: done,%s %s, t %.3f s\n", c, a, amount.c_str(),
                 position_text().c_str(), now());
    return Outcome::Ok;
}

}  // namespace kmc::console
