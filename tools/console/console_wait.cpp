// Time, axis state and `wait`.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>

#include "console.h"
#include "parse.h"
#include "plan.h"

namespace kmc::console {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void on_interrupt(int) {
    g_interrupted = 1;
}

// Ctrl-C ends a wait, not the console, while one of these lives.
class InterruptGuard {
public:
    InterruptGuard() {
        g_interrupted = 0;
        struct sigaction sa {};
        sa.sa_handler = on_interrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &old_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &old_, nullptr); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction old_ {};
};

double machine_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Pulses between two 32-bit positions, across a wrap-around.
int64_t distance(int32_t from, int32_t to) {
    const auto d = static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
    return d < 0 ? -static_cast<int64_t>(d) : d;
}

}  // namespace

void Console::apply_clock() {
    if (!sim_) return;
    recorder_->stop_sampling();
    if (options_.manual_clock) {
        sim_->use_manual_clock();
    } else {
        sim_->use_real_clock(options_.rate);
        // Samples about every sample period of virtual time, but not faster
        // than a thousand a second of machine time.
        recorder_->start_sampling(std::max(0.001, sample_period_ / options_.rate));
    }
}

double Console::now() const {
    if (!sim_) return machine_seconds();
    double t = 0.0;
    sim_->time(&t);
    return t;
}

void Console::pass_time(double seconds) {
    if (!(seconds > 0)) return;
    if (sim_ && options_.manual_clock) {
        const double steps = std::ceil(seconds / sample_period_ - 1e-9);
        const long n = static_cast<long>(std::max(1.0, steps));
        const double dt = seconds / static_cast<double>(n);
        for (long i = 0; i < n; ++i) {
            sim_->advance(dt);
            recorder_->sample();
        }
        return;
    }
    const double rate = sim_ ? options_.rate : 1.0;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds / rate));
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
        plans_[static_cast<std::size_t>(card)][static_cast<std::size_t>(a - 1)] =
            Plan{true, from[static_cast<std::size_t>(a - 1)], travel, group};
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
    if (w.size() == 4) {
        if (auto e = parse_real(w[3], timeout); e || !(timeout >= 0)) {
            error =
                "wait: TIMEOUT: " + (e ? *e : std::string(1, '\'').append(w[3]) + "' is negative");
            return Outcome::Error;
        }
    }
    const int c = static_cast<int>(card), a = static_cast<int>(axis);
    AxisState s;
    if (!read_axis(c, a, s)) {
        error = sim_ ? "wait: there is no card " + std::to_string(c) + " on the simulated bus"
                     : "wait: card " + std::to_string(c) +
                           " does not answer (kmc2615_initial found it?)";
        return Outcome::Error;
    }
    Plan& plan = plans_[static_cast<std::size_t>(c)][static_cast<std::size_t>(a - 1)];
    const bool planned = plan.valid;
    const unsigned group = planned ? plan.group : 1u << (a - 1);
    const int64_t travel = planned ? plan.travel : -1;
    const int64_t done_before = planned ? distance(plan.start, s.command_pos) : 0;
    plan.valid = false;

    const InterruptGuard guard;
    const double t0 = now();
    double last_draw = 0.0;
    int64_t moved = 0;
    int32_t last = s.command_pos;
    std::array<AxisState, 4> axes{};
    int spin = 0;
    auto read_group = [&] {
        for (int g = 1; g <= AXES; ++g) {
            if ((group >> (g - 1) & 1) != 0u)
                read_axis(c, g, axes[static_cast<std::size_t>(g - 1)]);
        }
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

    const auto done = [&] { return done_before + moved; };
    read_group();
    while (s.driving) {
        if (g_interrupted != 0) {
            if (options_.terminal) std::fprintf(out_, "\r\033[K");
            error = "wait: interrupted; card " + std::to_string(c) + " axis " + std::to_string(a) +
                    " still drives";
            return Outcome::Error;
        }
        if (now() - t0 > timeout) {
            if (options_.terminal) std::fprintf(out_, "\r\033[K");
            char t[32];
            std::snprintf(t, sizeof t, "%g", timeout);
            error = "wait: card " + std::to_string(c) + " axis " + std::to_string(a) +
                    " still drives after " + t + " s";
            return Outcome::Error;
        }
        if (sim_ && options_.manual_clock) {
            pass_time(sample_period_);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!read_axis(c, a, s)) break;
        moved += distance(last, s.command_pos);
        last = s.command_pos;
        if (options_.terminal && machine_seconds() - last_draw > 0.05) {
            last_draw = machine_seconds();
            read_group();
            constexpr int WIDTH = 30;
            std::string bar(WIDTH, ' ');
            std::string amount;
            if (travel > 0) {
                const double f =
                    std::min(1.0, static_cast<double>(done()) / static_cast<double>(travel));
                const int fill = static_cast<int>(f * WIDTH);
                for (int i = 0; i < fill; ++i) bar[static_cast<std::size_t>(i)] = '#';
                char buf[64];
                std::snprintf(buf, sizeof buf, "%3.0f%%  %" PRId64 "/%" PRId64 " pulses", f * 100,
                              done(), travel);
                amount = buf;
            } else {
                const int at = spin++ % (WIDTH - 3);
                bar.replace(static_cast<std::size_t>(at), 3, "<=>");
                amount = std::to_string(done()) + " pulses";
            }
            std::fprintf(out_, "\r\033[K  [%s] %s  %s  %s  t %.3f s", bar.c_str(), amount.c_str(),
                         position_text().c_str(), speed_text().c_str(), now());
            std::fflush(out_);
        }
    }
    read_group();
    if (options_.terminal && last_draw > 0) std::fprintf(out_, "\r\033[K");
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
