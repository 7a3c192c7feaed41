/*
 * Lets the panel drive the cards through functions looked up by name in a loaded library.
 * library_machine() resolves what it needs first and gives either a complete machine or a null
 * pointer with the reason. A drive loads its speed profile, takes the watch's state before the
 * start, starts and reports the move; a stop is announced to the watch before it is sent. read()
 * turns the watch's view of a card into speeds, lamps and outputs, so the watch and the last
 * command positions have to live from one reading to the next.
 */
#include "machine.h"

#include <cstdlib>
#include <cstring>

#include "kmc2615.h"
#include "kmc2615sim.h"
#include "library.h"
#include "watch.h"

namespace kmc::panel {
namespace {

// get_home_error's raw ALARM level, the one ALARM a real card reports.
constexpr int HOMEERR_ALARM_HIGH = KMC_HOMEERR_ALARM;

// The watch's functions from the loaded library; the simulator's from its
// own interface.
watch::Api watch_api(const console::Library& lib) {
    // The resolver for one name. The simulator's two functions stay null when the library has no
    // simulator, as do names that find_function() does not know; library_machine() then asks the
    // result whether it is complete.
    return watch::resolve([&lib](const char* name) -> void* {
        void* p = nullptr;
        const console::SimApi* sim = lib.sim();
        if (std::strcmp(name, "kmcsim_get_axis") == 0) {
            // Copies the bytes of the function pointer, since C++ does not promise a cast from a
            // function pointer to void*.
            if (sim) std::memcpy(&p, &sim->get_axis, sizeof p);
        } else if (std::strcmp(name, "kmcsim_time") == 0) {
            if (sim) std::memcpy(&p, &sim->time, sizeof p);
        } else if (const console::Function* f = console::find_function(name)) {
            p = lib.entry(*f);
        }
        return p;
    });
}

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

// One pointer per name in the list, typed from the header's own declaration: X(pmove) becomes a
// member pmove of type decltype(&::pmove). A name added to the list gets its member here and its
// lookup in library_machine().
struct Calls {
#define KMC_PANEL_MEMBER(name) \
    decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
    KMC_PANEL_FUNCTIONS(KMC_PANEL_MEMBER)
#undef KMC_PANEL_MEMBER
};

// Machine and its reader in one object, so reader() is valid as long as the machine is. It keeps
// pointers into the library, which must stay loaded for that time.
class LibraryMachine final : public Machine, public StateReader {
public:
    LibraryMachine(const Calls& calls, const console::SimApi* sim, const watch::Api& api)
        : f_(calls), sim_(sim), watch_(api) {}

    bool simulator() const override { return sim_ != nullptr; }
    int initial() override { return f_.kmc2615_initial(); }
    StateReader& reader() override { return *this; }

    int32_t command_pos(int card, int axis) override {
        int32_t p = 0;
        f_.get_command_pos(card, axis, &p);
        return p;
    }

    // False also when the status cannot be read; the caller cannot tell that from an idle axis.
    bool driving(int card, int axis) override {
        int32_t s = 0;
        return f_.get_status(card, axis, &s) == KMC_OK && s != KMC_STATUS_IDLE;
    }

    CardReading read(int card) override {
        CardReading r;
        r.emg = f_.read_bit(card, KMC_IN_EMG) == 1;
        const watch::CardView v = watch_.view(card);
        for (int a = 1; a <= AXES; ++a) {
            AxisReading& x = r.axes[static_cast<std::size_t>(a - 1)];
            const watch::AxisView& w = v.axes[static_cast<std::size_t>(a - 1)];
            // -1 marks a lamp without a reading. The steps below overwrite those they know; on a
            // real card this function sets InPos just if input_names() lists it.
            x.lamps.fill(-1);
            x.command = w.reading.command_pos;
            x.actual = w.reading.actual_pos;
            x.status = w.reading.status;
            x.stopdata = w.reading.stopdata;
            x.driving = w.reading.driving;
            x.activity = watch::activity_word(w.activity);
            x.ended = w.ended;
            // A reference, so that the assignment at the end of the loop is what the next reading
            // compares with. The mask keeps the card index within 0 to 15.
            auto& last =
                last_command_[static_cast<std::size_t>(card & 15)][static_cast<std::size_t>(a - 1)];
            if (w.reading.simulated) {
                x.speed = w.reading.speed;
                x.lamps[static_cast<int>(Lamp::Alarm)] =
                    (w.reading.rr2 & KMCSIM_RR2_ALARM) != 0 ? 1 : 0;
                x.lamps[static_cast<int>(Lamp::InPos)] =
                    (w.reading.rr2 & KMCSIM_RR2_INPOS) != 0 ? 1 : 0;
            } else {
                // The panel leaves the range at its default, multiplier 1:
                // speed units are pulses per second. The direction is the
                // way the command position went since the last reading.
                const auto moved = watch::distance(last, x.command);
                x.speed = moved < 0 ? -w.reading.speed : w.reading.speed;
                x.lamps[static_cast<int>(Lamp::Alarm)] =
                    (w.reading.home_error & HOMEERR_ALARM_HIGH) != 0 ? 1 : 0;
            }
            last = x.command;
        }
        for (const InputName& in : input_names()) {
            // Axis 0 marks an input of the card as a whole, which has no axis entry: the index
            // below would be -1.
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
        // Taken ahead of the start, so that started() can set the state before against the one
        // after. The move is reported whatever the call returned.
        const auto before = watch_.before(card);
        const int e = f_.continue_move(card, axis, minus ? KMC_DIR_MINUS : KMC_DIR_PLUS);
        watch::Move m;
        m.who = "panel jog";
        m.kind = watch::MoveKind::Continuous;
        watch_.started(before, m);
        return e;
    }

    int move(int card, int axis, int32_t pulses, const Profile& p) override {
        if (int e = profile(card, axis, p)) return e;
        const auto before = watch_.before(card);
        const int e = f_.pmove(card, axis, pulses);
        watch::Move m;
        m.who = "panel move";
        m.kind = watch::MoveKind::Drive;
        // Widened before the sign is dropped: -2147483648 has no positive counterpart in 32 bits.
        // A jog sets no travel, as it has no pulse count.
        m.travel[static_cast<std::size_t>(axis - 1)] = std::llabs(int64_t{pulses});
        watch_.started(before, m);
        return e;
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
        // A refused setup ends here, so home() does not run with the settings of an earlier call.
        if (e != KMC_OK) return e;
        const auto before = watch_.before(card);
        const int started = f_.home(card, axis);
        watch::Move m;
        m.who = "panel home";
        m.kind = watch::MoveKind::Home;
        watch_.started(before, m);
        return started;
    }

    int stop(int card, int axis, bool sudden) override {
        // Told first, so that the watch already knows who stopped the axis when it sees it come to
        // rest. The mask has bit 0 for axis 1: axis 3 gives 4.
        watch_.stopping(card, 1U << (axis - 1), sudden ? "panel sudden stop" : "panel stop");
        return sudden ? f_.sudden_stop(card, axis) : f_.dec_stop(card, axis);
    }

    int write_output(int card, int bit, bool on) override {
        return f_.write_bit(card, bit, on ? KMC_ON : KMC_OFF);
    }

    int sim_input(int card, int axis, int input, bool high) override {
        // A real card's inputs cannot be set from here; the simulator's nonzero results become the
        // same error code.
        if (!sim_) return KMC_INVALID_ARGUMENT;
        return sim_->set_input(card, axis, input, high ? 1 : 0) == 0 ? KMC_OK
                                                                     : KMC_INVALID_ARGUMENT;
    }

private:
    // Stops at the first setting refused and returns its code, and the callers then do not start
    // the axis. Settings made before it stay on the card.
    int profile(int card, int axis, const Profile& p) {
        if (int e = f_.set_startv(card, axis, p.startv)) return e;
        if (int e = f_.set_speed(card, axis, p.speed)) return e;
        return f_.set_acc(card, axis, p.acc);
    }

    Calls f_;
    // Null with a library that drives real cards; simulator() and sim_input() go by that.
    const console::SimApi* sim_;
    watch::Watch watch_;
    std::array<std::array<int32_t, AXES>, KMC_MAX_CARDS> last_command_{};
};

}  // namespace

std::unique_ptr<Machine> library_machine(const console::Library& lib, std::string& error) {
    Calls calls;
    std::string absent;
// Goes through the whole list before it gives up, so the error names each absent function, as in
// "home, dec_stop".
#define KMC_PANEL_RESOLVE(name)      \
    calls.name = KMC_LIB(lib, name); \
    if (!calls.name) absent += (absent.empty() ? "" : ", ") + std::string(#name);
    KMC_PANEL_FUNCTIONS(KMC_PANEL_RESOLVE)
#undef KMC_PANEL_RESOLVE
    if (!absent.empty()) {
        error = lib.file() + " lacks functions the panel calls: " + absent;
        return nullptr;
    }
    const watch::Api api = watch_api(lib);
    // The watch has needs of its own beyond the panel's list, so a library can pass the first
    // check and still be refused here.
    if (!api.complete()) {
        error = lib.file() + " lacks functions the motion watch reads";
        return nullptr;
    }
    return std::make_unique<LibraryMachine>(calls, lib.sim(), api);
}

}  // namespace kmc::panel
