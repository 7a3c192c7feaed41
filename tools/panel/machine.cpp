#include "machine.h"

#include "kmc2615.h"
#include "kmc2615sim.h"
#include "library.h"

namespace kmc::panel {
namespace {

// The simulated card's RR2: raw ALARM and INPOS levels.
constexpr int RR2_ALARM = 1 << 4, RR2_INPOS = 1 << 6;
// get_home_error's raw ALARM level, the one ALARM a real card reports.
constexpr int HOMEERR_ALARM_HIGH = KMC_HOMEERR_ALARM;

// The library's functions the panel calls, looked up once.
#define KMC_PANEL_FUNCTIONS(X) \
    X(kmc2615_initial)         \
    X(get_command_pos)         \
    X(get_actual_pos)          \
    X(get_speed)               \
    X(get_status)              \
    X(get_stopdata)            \
    X(get_home_error)          \
    X(read_bit)                \
    X(write_bit)               \
    X(get_out)                 \
    X(set_startv)              \
    X(set_speed)               \
    X(set_acc)                 \
    X(continue_move)           \
    X(pmove)                   \
    X(set_home_mode)           \
    X(home)                    \
    X(dec_stop)                \
    X(sudden_stop)

struct Calls {
#define KMC_PANEL_MEMBER(name) \
    decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
    KMC_PANEL_FUNCTIONS(KMC_PANEL_MEMBER)
#undef KMC_PANEL_MEMBER
};

class LibraryMachine final : public Machine, public StateReader {
public:
    LibraryMachine(const Calls& calls, const console::SimApi* sim) : f_(calls), sim_(sim) {}

    bool simulator() const override { return sim_ != nullptr; }
    int initial() override { return f_.kmc2615_initial(); }
    StateReader& reader() override { return *this; }

    int32_t command_pos(int card, int axis) override {
        int32_t p = 0;
        f_.get_command_pos(card, axis, &p);
        return p;
    }

    bool driving(int card, int axis) override {
        int32_t s = 0;
        return f_.get_status(card, axis, &s) == KMC_OK && s != KMC_STATUS_IDLE;
    }

    CardReading read(int card) override {
        CardReading r;
        r.emg = f_.read_bit(card, KMC_IN_EMG) == 1;
        for (int a = 1; a <= AXES; ++a) {
            AxisReading& x = r.axes[static_cast<std::size_t>(a - 1)];
            x.lamps.fill(-1);
            f_.get_command_pos(card, a, &x.command);
            f_.get_actual_pos(card, a, &x.actual);
            f_.get_status(card, a, &x.status);
            f_.get_stopdata(card, a, &x.stopdata);
            x.driving = x.status != KMC_STATUS_IDLE;
            kmcsim_axis s{};
            if (sim_ && sim_->get_axis(card, a, &s) == 0) {
                x.speed = s.speed;
                x.driving = s.driving != 0;
                x.sim_end = static_cast<uint32_t>(s.rr1) >> 8 & 0xFF;
                x.lamps[static_cast<int>(Lamp::Alarm)] = (s.rr2 & RR2_ALARM) != 0 ? 1 : 0;
                x.lamps[static_cast<int>(Lamp::InPos)] = (s.rr2 & RR2_INPOS) != 0 ? 1 : 0;
            } else {
                int32_t units = 0, bits = 0;
                f_.get_speed(card, a, &units);
                // The panel leaves the range at its default, multiplier 1:
                // speed units are pulses per second. The direction is the
                // way the command position went since the last reading.
                auto& last = last_command_[static_cast<std::size_t>(card & 15)]
                                          [static_cast<std::size_t>(a - 1)];
                const auto moved = static_cast<int32_t>(static_cast<uint32_t>(x.command) -
                                                        static_cast<uint32_t>(last));
                last = x.command;
                x.speed = moved < 0 ? -double(units) : double(units);
                if (f_.get_home_error(card, a, &bits) == KMC_OK) {
                    x.lamps[static_cast<int>(Lamp::Alarm)] =
                        (bits & HOMEERR_ALARM_HIGH) != 0 ? 1 : 0;
                }
            }
        }
        for (const InputName& in : input_names()) {
            if (in.axis == 0) continue;
            r.axes[static_cast<std::size_t>(in.axis - 1)].lamps[static_cast<int>(in.lamp)] =
                f_.read_bit(card, in.bit);
        }
        for (int b = 0; b < KMC_OUTPUT_COUNT; ++b)
            r.outputs[static_cast<std::size_t>(b)] = f_.get_out(card, b);
        return r;
    }

    int jog(int card, int axis, bool minus, const Profile& p) override {
        if (int e = profile(card, axis, p)) return e;
        return f_.continue_move(card, axis, minus ? KMC_DIR_MINUS : KMC_DIR_PLUS);
    }

    int move(int card, int axis, int32_t pulses, const Profile& p) override {
        if (int e = profile(card, axis, p)) return e;
        return f_.pmove(card, axis, pulses);
    }

    int home(int card, int axis, const Profile& p, const HomeSetup& h) override {
        if (int e = profile(card, axis, p)) return e;
        const int32_t dir = h.minus ? KMC_HOME_DIR_MINUS : KMC_HOME_DIR_PLUS;
        // Near-home (STOP0) at the drive speed, home (STOP1) at the homing
        // speed, optionally the index (STOP2); inputs active low; both
        // positions cleared at the end.
        const int e =
            f_.set_home_mode(card, axis, h.home_speed, KMC_HOME_LEVEL_LOW, KMC_HOME_LEVEL_LOW,
                             h.index ? KMC_HOME_LEVEL_LOW : KMC_HOME_STEP_UNUSED, KMC_OFF, dir, dir,
                             dir, dir, KMC_HOME_CLEAR_POS, 0);
        if (e != KMC_OK) return e;
        return f_.home(card, axis);
    }

    int stop(int card, int axis, bool sudden) override {
        return sudden ? f_.sudden_stop(card, axis) : f_.dec_stop(card, axis);
    }

    int write_output(int card, int bit, bool on) override {
        return f_.write_bit(card, bit, on ? KMC_ON : KMC_OFF);
    }

    int sim_input(int card, int axis, int input, bool high) override {
        if (!sim_) return KMC_INVALID_ARGUMENT;
        return sim_->set_input(card, axis, input, high ? 1 : 0) == 0 ? KMC_OK
                                                                     : KMC_INVALID_ARGUMENT;
    }

private:
    int profile(int card, int axis, const Profile& p) {
        if (int e = f_.set_startv(card, axis, p.startv)) return e;
        if (int e = f_.set_speed(card, axis, p.speed)) return e;
        return f_.set_acc(card, axis, p.acc);
    }

    Calls f_;
    const console::SimApi* sim_;
    std::array<std::array<int32_t, AXES>, KMC_MAX_CARDS> last_command_{};
};

}  // namespace

std::unique_ptr<Machine> library_machine(const console::Library& lib, std::string& error) {
    Calls calls;
    std::string absent;
#define KMC_PANEL_RESOLVE(name)      \
    calls.name = KMC_LIB(lib, name); \
    if (!calls.name) absent += (absent.empty() ? "" : ", ") + std::string(#name);
    KMC_PANEL_FUNCTIONS(KMC_PANEL_RESOLVE)
#undef KMC_PANEL_RESOLVE
    if (!absent.empty()) {
        error = lib.file() + " lacks functions the panel calls: " + absent;
        return nullptr;
    }
    return std::make_unique<LibraryMachine>(calls, lib.sim());
}

}  // namespace kmc::panel
