// Programs over the library and the simulated card, decoded from bytes.
//
// Input: one byte for the number of cards (1..3, at 0xE000, 0xD000, 0xC000
// on bus 1), then up to MAX_OPS operations. An operation's first byte picks
// one of the 108 exported functions (in the order of the console's table)
// or one of the simulator's operations: clock advances small and huge,
// inputs now and at a time to come, the handwheel, the step signal, the
// encoder, another card, a bus reset, refused arguments, an advance to
// (or part of the way to) the next planned event. Each argument takes
// one byte that picks an interesting value of its type (-1, 0, 1..5, 15, 16,
// the 32-bit extremes, NaN, infinities, tiny and huge doubles, a null
// pointer), or the last choice, a raw value from the bytes that follow.
// Bytes run out as zeros, so every input is a program. Arguments named card
// or axis pick mostly valid ones, so that calls of several axes get past
// their checks.
//
// Oracles, beyond what the sanitizers see:
// - every operation returns within CALL_BOUND_S;
// - after every operation, the positions the library reads equal the
//   card's own (kmcsim_get_axis);
// - over a clock advance no position moves faster than the card's top
//   speed allows, nor farther than the profiles programmed into the card
//   allow, nor an axis of a line more than its share of the path
//   (ProfileBound below);
// - the same program run twice gives the same results, trace (the scans of
//   kmc2615_initial, at most MAX_SCANS a program, left out) and states;
// - with every clock advance split in two the results and states are the
//   same.
#include "fuzz/program.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "core/discovery.h"
#include "core/registers.h"
#include "core/state.h"
#include "fuzz/vocabulary.h"
#include "kmc2615.h"
#include "kmc2615sim.h"

namespace kmc::fuzz {
namespace {

constexpr int MAX_OPS = 64;
constexpr int MAX_SCANS = 2;
constexpr int MAX_SIM_CARDS = 32;  // what the virtual bus holds
constexpr double CALL_BOUND_S = 0.5;
// The card's top pulse rate: drive speed 8000 units at the multiplier 500
// of the smallest range.
constexpr double TOP_SPEED = 8000.0 * 500.0;
constexpr int32_t POSITION_SLACK = 2;

struct Outcome {
    uint64_t results = 0;  // every operation's result and delivered values
    uint64_t trace = 0;    // every port access, with its time
    uint64_t states = 0;   // every axis of every card after every operation
    uint64_t calls = 0;    // library calls made
};

enum SimOp : uint8_t {
    ADVANCE_SMALL,
    ADVANCE_HUGE,
    SET_INPUT,
    SET_INPUT_LATER,
    HANDWHEEL,
    STEP_SIGNAL,
    SET_ENCODER,
    ADD_CARD,
    REFUSED_ARGUMENTS,
    BUS_RESET,
    ADVANCE_TO_EVENT,
    SIM_OPS
};

struct Positions {
    int32_t command[MAX_SIM_CARDS][4];
    int32_t actual[MAX_SIM_CARDS][4];
    double speed[MAX_SIM_CARDS][4];
    bool at_rest[MAX_SIM_CARDS];
};
// ---------------------------------------------------------------------------
// What the programmed profiles allow
// ---------------------------------------------------------------------------

// The parameters of every card as its port writes set them (the record of
// port accesses decoded as the card decodes it), and the most they have
// allowed since the card was last seen at rest. Every drive of an axis runs
// on its own parameters; a path runs on those of its lowest-numbered axis,
// at most one pulse per axis and step, at a step rate of the profile speed
// times the multiplier of some range of the group. So over a clock advance
// an axis goes no faster than the highest start, drive or homing speed of
// its own and the lower-numbered axes times the highest multiplier of the
// card, and the profile speed rises no faster than the highest acceleration
// of those axes, from the profile speed at the advance's start or from a
// start speed (a drive, a homing step, a triggered move started within).
// Where that is not known (a zero acceleration runs at the drive speed at
// once; constant vector speed scales the path's acceleration; a window
// shared by two cards; the latches unknown after a scan) the bound falls
// back to the speeds alone or to the card's top speed.
class ProfileBound {
public:
    void reset_card() {  // WR0 <- 0x8000, or a card just added
        for (Axis& a : now_) a = Axis{};
        wr5_ = wr6_ = wr7_ = 0;
        for (uint32_t& p : pulses_) p = 0;
        latch_known_ = true;
        sync_armed_ = false;
        other_starts_ = true;
    }
    // A drive started by the handwheel.
    void handwheel() { other_starts_ = true; }
    void scanned() {  // reset and configured by a scan, unrecorded
        reset_card();
        latch_known_ = false;
    }
    void shared_window() { known_ = false; }

    void write(uint16_t offset, uint32_t value) {
        const auto word = static_cast<uint16_t>(value);
        if (offset == WR6.offset) {
            wr6_ = word;
        } else if (offset == WR7.offset) {
            wr7_ = word;
        } else if (offset == WR5.offset) {
            wr5_ = word;
            if ((word & WR5_CONSTANT_VECTOR) != 0) vector_ = true;
        } else if (offset == WR0.offset) {
            command(word);
        }
        widen();
    }

    // At the start of a clock advance: a card at rest starts a new episode
    // from the parameters it holds.
    void observe(bool at_rest) {
        if (at_rest) {
            std::copy(std::begin(now_), std::end(now_), std::begin(cap_));
            vector_ = false;
            paths_ = 0;
            line_axes_ = 0;
            other_starts_ = false;
        }
        widen();
    }

    // The axes (0..3) of the line the card runs, when the one start since
    // it was last seen at rest was that line's, and nothing else can have
    // moved them (no other drive, no armed trigger); else 0. Every step
    // keeps each axis within a pulse of the line, so over an advance an
    // axis moves at most its share of the longest axis's pulses, plus 2.
    int line(int* axes, int32_t* ends) const {
        if (!known_ || paths_ != 1 || other_starts_ || sync_armed_) return 0;
        for (int i = 0; i < line_axes_; ++i) {
            axes[i] = line_axis_[i];
            ends[i] = line_end_[i];
        }
        return line_axes_;
    }

    // The most pulses axis `a` (0..3) can move in `dt` seconds, starting at
    // the axes' speeds `v` (pulses/s); infinite where nothing is known.
    double pulses(int a, const double* v, double dt) const {
        if (!known_) return INF_PULSES;
        double top = 0, start = 0, acc = 0, m_max = 0, m_min = INF_PULSES;
        bool jump = vector_;
        for (int l = 0; l < 4; ++l) {
            m_max = std::max(m_max, cap_[l].m_max);
            m_min = std::min(m_min, cap_[l].m_min);
            if (l > a) continue;
            top = std::max({top, cap_[l].start, cap_[l].speed, cap_[l].home});
            start = std::max({start, cap_[l].start, cap_[l].home});
            acc = std::max(acc, cap_[l].acc);
            jump = jump || cap_[l].zero_acc;
        }
        // The profile speed now, in speed units: every step of a path moves
        // at least one axis of the card by a pulse.
        double now = 0;
        for (int l = 0; l < 4; ++l) now += std::fabs(v[l]);
        now /= m_min;
        const double from = std::max(now, start);
        top = std::max(top, from);
        if (jump || acc == 0) return m_max * top * dt;
        const double rate = ACC_UNIT * acc;  // speed units per second
        const double rise = (top - from) / rate;
        const double units = dt <= rise ? from * dt + rate * dt * dt / 2
                                        : from * rise + rate * rise * rise / 2 + top * (dt - rise);
        return m_max * units;
    }

    static constexpr double INF_PULSES = std::numeric_limits<double>::infinity();

private:
    static constexpr double ACC_UNIT = 125.0;
    static constexpr int32_t RANGE_MIN = 16000, RANGE_MAX = 8000000;

    static double multiplier(int32_t range) {
        return 8000000.0 / static_cast<double>(std::clamp(range, RANGE_MIN, RANGE_MAX));
    }

    struct Axis {
        double start = 0, speed = 0, home = 0, acc = 0;  // speed units, acceleration units
        double m_max = 1, m_min = 1;
        bool zero_acc = true;
    };

    void command(uint16_t word) {
        if (word == WR0_RESET) {
            reset_card();
            latch_known_ = true;
            return;
        }
        if ((word & ~(WR0_CODE_MASK | 0x0F00u)) != 0) return;
        const auto code = static_cast<uint8_t>(word & WR0_CODE_MASK);
        const unsigned mask = (word >> WR0_AXIS_SHIFT) & 0xFu;
        switch (code) {
        case CMD_LINE2:
        case CMD_LINE3:
            ++paths_;
            line_axes_ = latch_known_ ? (code == CMD_LINE3 ? 3 : 2) : 0;
            for (int i = 0; i < line_axes_; ++i) {
                line_axis_[i] = (wr5_ >> (WR5_AXIS_FIELD_WIDTH * static_cast<unsigned>(i))) & 3;
                line_end_[i] = static_cast<int32_t>(pulses_[line_axis_[i]]);
            }
            return;
        case CMD_CW_ARC:
        case CMD_CCW_ARC:
            ++paths_;
            line_axes_ = 0;
            return;
        case CMD_PMOVE_PLUS:
        case CMD_PMOVE_MINUS:
        case CMD_CONTINUE_PLUS:
        case CMD_CONTINUE_MINUS:
        case CMD_HOME:
        case CMD_STEP:
            if (mask != 0 || code == CMD_STEP) other_starts_ = true;
            return;
        case CMD_SYNC_CONFIG:
            sync_armed_ = true;
            return;
        default:
            break;
        }
        // An unknown latch: the most it can hold.
        const double w6 = latch_known_ ? wr6_ : 65535.0;
        for (int a = 0; a < 4; ++a) {
            if ((mask & (1u << a)) == 0) continue;
            Axis& x = now_[a];
            switch (code) {
            case CMD_RANGE:
                if (latch_known_) {
                    x.m_max = x.m_min =
                        multiplier(static_cast<int32_t>(uint32_t{wr7_} << 16 | wr6_));
                } else {
                    x.m_max = multiplier(RANGE_MIN);
                    x.m_min = multiplier(RANGE_MAX);
                }
                break;
            case CMD_ACC:
                x.acc = w6;
                x.zero_acc = !latch_known_ || wr6_ == 0;
                break;
            case CMD_STARTV:
                x.start = w6;
                break;
            case CMD_SPEED:
                x.speed = w6;
                break;
            case CMD_HOME_CONFIG:
                x.home = w6;
                break;
            case CMD_PULSES:
                pulses_[a] = latch_known_ ? uint32_t{wr7_} << 16 | wr6_ : 0;
                break;
            default:
                break;
            }
        }
    }

    // The caps take in every value the card now holds.
    void widen() {
        for (int a = 0; a < 4; ++a) {
            Axis& c = cap_[a];
            const Axis& n = now_[a];
            c.start = std::max(c.start, n.start);
            c.speed = std::max(c.speed, n.speed);
            c.home = std::max(c.home, n.home);
            c.acc = std::max(c.acc, n.acc);
            c.m_max = std::max(c.m_max, n.m_max);
            c.m_min = std::min(c.m_min, n.m_min);
            c.zero_acc = c.zero_acc || n.zero_acc;
        }
    }

    Axis now_[4], cap_[4];
    uint16_t wr5_ = 0, wr6_ = 0, wr7_ = 0;
    uint32_t pulses_[4] = {};
    int paths_ = 0, line_axes_ = 0;
    int line_axis_[3] = {};
    int32_t line_end_[3] = {};
    bool sync_armed_ = false, other_starts_ = true;
    bool latch_known_ = true;
    bool vector_ = false;
    bool known_ = true;
};

int32_t wrap_difference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

class Run {
public:
    Run(const uint8_t* data, size_t size, bool split, bool print)
        : in_(data, size), split_(split), print_(print) {}

    Outcome go() {
        start();
        for (int op = 0; op < MAX_OPS && !in_.empty(); ++op) {
            const auto t0 = std::chrono::steady_clock::now();
            step();
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (took > CALL_BOUND_S) {
                std::fprintf(stderr, "operation %d took %.3f s\n", op, took);
                fail("an operation did not return within the bound");
            }
            drain_trace();
            check_positions();
            hash_states();
        }
        if (kmcsim_trace_dropped() != 0) fail("the trace dropped accesses");
        return Outcome{results_.value(), trace_.value(), states_.value(), calls_};
    }

private:
    // The library as loaded, an empty bus on the manual clock at 0, then the
    // program's cards, set up by the library's own reset of found cards.
    void start() {
        g_state.card_count.store(0);
        for (auto& base : g_state.card_base) base.store(0);
        for (auto& card : g_state.out_bits) {
            for (auto& bit : card) bit.store(0);
        }
        for (CardShadow& card : g_state.cards) card = CardShadow{};
        g_state.vector_mode = 0;

        kmcsim_reset();
        kmcsim_trace_enable(1);
        const int cards = 1 + in_.byte() % 3;
        uint32_t bases[3];
        for (int i = 0; i < cards; ++i) {
            add_card(1, i, 0, START_BAR3S[i]);
            bases[i] = START_BAR3S[i] & ~3u;
        }
        install_cards(bases, cards);
        drain_trace();  // the cards as reset and configured
        if (print_) std::printf("%d card(s)\n", cards);
    }

    void add_card(int bus, int device, int function, uint32_t bar3) {
        const int number = kmcsim_add_card(bus, device, function, bar3);
        results_.add(number);
        if (number >= 0 && number < MAX_SIM_CARDS) {
            bar3_[number] = bar3;
            sim_cards_ = number + 1;
            profiles_[number] = ProfileBound{};
            for (int c = 0; c < number; ++c) {
                if (windows_overlap(bar3_[c], bar3)) {
                    profiles_[c].shared_window();
                    profiles_[number].shared_window();
                }
            }
        }
    }

    void step() {
        const Table& t = table();
        const size_t kind = in_.byte() % (t.count + SIM_OPS);
        if (kind < t.count) {
            call(t.rows[kind]);
        } else {
            sim(static_cast<SimOp>(kind - t.count));
        }
    }

    void call(const Bound& b) {
        const Function& f = *b.function;
        Value args[console::MAX_PARAMS];
        for (size_t i = 0; i < f.arity; ++i) decode_arg(in_, f.types[i], f.params[i], args[i]);
        // A scan makes 131,072 configuration accesses: at most MAX_SCANS a
        // program, unrecorded.
        const bool scan = f.name == "kmc2615_initial";
        if (scan && scans_ == MAX_SCANS) return;
        if (print_) print_call(f, args);
        if (scan) {
            ++scans_;
            drain_trace();
            kmcsim_trace_enable(0);
        }
        const int64_t result = f.invoke(b.entry, args);
        ++calls_;
        if (scan) {
            kmcsim_trace_enable(1);
            if (result >= 0) scanned();
        }
        results_.add(result);
        for (size_t i = 0; i < f.arity; ++i) {
            if (console::is_output(f.types[i])) {
                results_.add(args[i].out_i32);
                results_.add(args[i].out_u32);
            }
        }
        if (print_) std::printf("  -> %" PRId64 "\n", result);
    }

    void print_call(const Function& f, const Value* args) const {
        std::printf("%.*s(", static_cast<int>(f.name.size()), f.name.data());
        for (size_t i = 0; i < f.arity; ++i) {
            if (i > 0) std::printf(", ");
            switch (f.types[i]) {
            case Type::F64:
                std::printf("%.17g", args[i].real);
                break;
            case Type::OutI32:
            case Type::OutU32:
                std::printf(args[i].null_pointer ? "NULL" : "&out");
                break;
            default:
                std::printf("%" PRId64, args[i].integer);
                break;
            }
        }
        std::printf(")\n");
    }

    int sim_card() { return static_cast<int>(in_.byte() % 5) - 1; }  // -1..3
    int axis() { return static_cast<int>(in_.byte() % 6); }          // 0..5

    void sim(SimOp op) {
        switch (op) {
        case ADVANCE_SMALL:
            advance(in_.pick(SMALL_NS, [&] { return static_cast<uint64_t>(in_.u32()); }));
            break;
        case ADVANCE_HUGE:
            advance(in_.pick(HUGE_NS, [&] { return in_.u64() % 1000000000000000ull; }));
            break;
        case SET_INPUT: {
            const int card = sim_card(), a = axis(), input = in_.byte() % 14,
                      level = in_.byte() & 1;
            if (print_) std::printf("kmcsim_set_input(%d, %d, %d, %d)\n", card, a, input, level);
            results_.add(kmcsim_set_input(card, a, input, level));
            break;
        }
        case SET_INPUT_LATER: {
            const int card = sim_card(), a = axis(), input = in_.byte() % 14,
                      level = in_.byte() & 1;
            const uint64_t later = in_.byte() % 2 == 0
                                       ? in_.pick(SMALL_NS, [&] { return uint64_t{0}; })
                                       : in_.pick(HUGE_NS, [&] { return uint64_t{0}; });
            double now = 0;
            kmcsim_time(&now);
            const double at = now + static_cast<double>(later) * 1e-9;
            if (print_) {
                std::printf("kmcsim_set_input_at(%d, %d, %d, %d, %.17g)\n", card, a, input, level,
                            at);
            }
            results_.add(kmcsim_set_input_at(card, a, input, level, at));
            break;
        }
        case HANDWHEEL: {
            const int card = sim_card(), a = axis();
            const int32_t counts = in_.pick(I32S, [&] { return static_cast<int32_t>(in_.u32()); });
            if (print_) std::printf("kmcsim_handwheel(%d, %d, %d)\n", card, a, counts);
            results_.add(kmcsim_handwheel(card, a, counts));
            if (card >= 0 && card < sim_cards_) profiles_[card].handwheel();
            break;
        }
        case STEP_SIGNAL: {
            const int card = sim_card();
            if (print_) std::printf("kmcsim_step_signal(%d)\n", card);
            results_.add(kmcsim_step_signal(card));
            break;
        }
        case SET_ENCODER: {
            const int card = sim_card(), a = axis();
            const int32_t value = in_.pick(I32S, [&] { return static_cast<int32_t>(in_.u32()); });
            if (print_) std::printf("kmcsim_set_actual_pos(%d, %d, %d)\n", card, a, value);
            results_.add(kmcsim_set_actual_pos(card, a, value));
            break;
        }
        case ADD_CARD: {
            // On a later bus than every card so far, so that the scan order
            // stays the order of adding.
            const int device = in_.byte() % 32;
            const uint32_t bar3 = in_.pick(BAR3S, [&] { return in_.u32(); });
            const int bus = 2 + sim_cards_;
            if (print_) std::printf("kmcsim_add_card(%d, %d, 0, 0x%08X)\n", bus, device, bar3);
            add_card(bus, device, 0, bar3);
            break;
        }
        case REFUSED_ARGUMENTS:
            refused_arguments();
            break;
        case BUS_RESET:
            if (print_) std::printf("kmcsim_reset()\n");
            drain_trace();
            results_.add(kmcsim_reset());
            kmcsim_trace_enable(1);
            sim_cards_ = 0;
            break;
        case ADVANCE_TO_EVENT: {
            // To the next planned event, or a part of the way there.
            double now = 0, next = 0;
            kmcsim_time(&now);
            results_.add(kmcsim_next_event(&next));
            results_.add(next);
            const uint8_t eighths = 1 + in_.byte() % 8;
            if (next >= now) {
                advance(static_cast<uint64_t>(std::llround((next - now) * 1e9)) * eighths / 8);
            }
            break;
        }
        case SIM_OPS:
            break;
        }
    }

    // The simulator's interface refuses bad arguments with -1, changing nothing.
    void refused_arguments() {
        const int card = sim_card(), a = axis();
        kmcsim_axis state{};
        int32_t word = 0;
        const int refused[] = {
            kmcsim_get_axis(card, a, nullptr),
            kmcsim_get_outputs(card, nullptr, &word),
            kmcsim_get_outputs(card, &word, nullptr),
            kmcsim_time(nullptr),
            kmcsim_next_event(nullptr),
            kmcsim_advance(-1e-9),
            kmcsim_advance(NaN),
            kmcsim_advance(INF),
            kmcsim_use_real_clock(0.0),
            kmcsim_use_real_clock(NaN),
            kmcsim_set_input(card, a, 14, 1),
            kmcsim_set_input(card, a, -1, 1),
            kmcsim_set_input_at(card, a, KMCSIM_IN_STOP0, 0, -1.0),
            kmcsim_trace_read(nullptr, 1),
            kmcsim_get_axis(card, 0, &state),
            kmcsim_get_axis(-1, 1, &state),
            kmcsim_get_axis(sim_cards_, 1, &state),
        };
        for (size_t i = 0; i < count_of(refused); ++i) {
            if (refused[i] != -1) {
                std::fprintf(stderr, "refused call %zu (card %d, axis %d) returned %d\n", i, card,
                             a, refused[i]);
                fail("the simulator accepted a bad argument");
            }
        }
    }

    Positions positions() const {
        Positions p{};
        for (int c = 0; c < sim_cards_; ++c) {
            p.at_rest[c] = true;
            for (int a = 1; a <= 4; ++a) {
                kmcsim_axis s{};
                kmcsim_get_axis(c, a, &s);
                p.command[c][a - 1] = s.command_pos;
                p.actual[c][a - 1] = s.actual_pos;
                p.speed[c][a - 1] = s.speed;
                if (s.driving != 0) p.at_rest[c] = false;
            }
        }
        return p;
    }

    static bool windows_overlap(uint32_t bar3_a, uint32_t bar3_b) {
        if ((bar3_a & 1u) == 0 || (bar3_b & 1u) == 0) return false;
        const uint64_t a = bar3_a & ~3u, b = bar3_b & ~3u;
        return a < b + 16 && b < a + 16;
    }

    // The cards a successful scan found were reset and configured, unrecorded.
    void scanned() {
        const int32_t count = g_state.card_count.load();
        for (int32_t card = 0; card < count; ++card) {
            const uint32_t base = g_state.card_base[card].load();
            for (int c = 0; c < sim_cards_; ++c) {
                if ((bar3_[c] & 1u) != 0 && (bar3_[c] & ~3u) == base) profiles_[c].scanned();
            }
        }
    }

    // A 16-bit write to a card's window, as the card takes it.
    void track(const kmcsim_access& a) {
        if (a.write == 0 || a.width != 2) return;
        for (int c = 0; c < sim_cards_; ++c) {
            if ((bar3_[c] & 1u) == 0) continue;
            const uint32_t base = bar3_[c] & ~3u;
            if (a.port >= base && a.port < uint64_t{base} + 16) {
                profiles_[c].write(static_cast<uint16_t>(a.port - base), a.value);
            }
        }
    }

    void advance(uint64_t ns) {
        if (print_) std::printf("kmcsim_advance(%.17g)\n", static_cast<double>(ns) * 1e-9);
        const Positions before = positions();
        if (split_) {
            const uint64_t first = ns / 2;
            results_.add(kmcsim_advance(static_cast<double>(first) * 1e-9) |
                         kmcsim_advance(static_cast<double>(ns - first) * 1e-9));
        } else {
            results_.add(kmcsim_advance(static_cast<double>(ns) * 1e-9));
        }
        const Positions after = positions();
        const double dt = static_cast<double>(ns) * 1e-9;
        const double allowed = TOP_SPEED * dt + POSITION_SLACK;
        for (int c = 0; c < sim_cards_; ++c) {
            profiles_[c].observe(before.at_rest[c]);
            for (int a = 0; a < 4; ++a) {
                // A homing may end by clearing both counters.
                if (after.command[c][a] == 0 && after.actual[c][a] == 0) continue;
                const int32_t moved[] = {wrap_difference(after.command[c][a], before.command[c][a]),
                                         wrap_difference(after.actual[c][a], before.actual[c][a])};
                for (int32_t m : moved) {
                    if (std::fabs(static_cast<double>(m)) > allowed) {
                        std::fprintf(stderr, "card %d axis %d moved %d pulses in %" PRIu64 " ns\n",
                                     c, a + 1, m, ns);
                        fail("a position moved faster than the card's top speed");
                    }
                }
                // Whole pulses, and a margin for the rounding of times.
                const double profile =
                    profiles_[c].pulses(a, before.speed[c], dt) * (1 + 1e-9) + POSITION_SLACK;
                for (int32_t m : moved) {
                    if (std::fabs(static_cast<double>(m)) > profile) {
                        std::fprintf(stderr,
                                     "card %d axis %d moved %d pulses in %" PRIu64
                                     " ns; its profile allows %.1f\n",
                                     c, a + 1, m, ns, profile);
                        fail("a position moved farther than the programmed profile allows");
                    }
                }
            }
            check_line(c, before, after);
        }
    }

    void check_line(int c, const Positions& before, const Positions& after) const {
        int axes[3];
        int32_t ends[3];
        const int n = profiles_[c].line(axes, ends);
        double longest = 0, moved_longest = 0;
        for (int i = 0; i < n; ++i) {
            const double e = std::fabs(static_cast<double>(ends[i]));
            if (e > longest) {
                longest = e;
                moved_longest = std::fabs(static_cast<double>(
                    wrap_difference(after.command[c][axes[i]], before.command[c][axes[i]])));
            }
        }
        if (longest == 0) return;
        for (int i = 0; i < n; ++i) {
            const double moved = std::fabs(static_cast<double>(
                wrap_difference(after.command[c][axes[i]], before.command[c][axes[i]])));
            const double share = moved_longest * std::fabs(static_cast<double>(ends[i])) / longest;
            if (moved > share + POSITION_SLACK) {
                std::fprintf(stderr,
                             "card %d axis %d of a line moved %.0f pulses, the longest axis %.0f; "
                             "its share is %.1f\n",
                             c, axes[i] + 1, moved, moved_longest, share);
                fail("an axis of a line moved more than its share of the path");
            }
        }
    }

    // The card answering a library card's ports, when exactly one card's
    // window overlaps them and starts at the same base; else -1.
    int card_at(uint32_t base) const {
        int found = -1;
        for (int c = 0; c < sim_cards_; ++c) {
            if ((bar3_[c] & 1u) == 0) continue;
            const uint64_t start = bar3_[c] & ~3u;
            if (start + 16 <= base || uint64_t{base} + 16 <= start) continue;
            if (found >= 0 || start != base) return -1;
            found = c;
        }
        return found;
    }

    void check_positions() {
        const int32_t count = g_state.card_count.load();
        for (int32_t card = 0; card < count; ++card) {
            const int sim_card = card_at(g_state.card_base[card].load());
            if (sim_card < 0) continue;
            if (!library_reads_card_positions(card, sim_card))
                fail("the library's positions differ from the card's");
        }
    }

    void hash_states() {
        for (int c = 0; c < sim_cards_; ++c) {
            for (int a = 1; a <= 4; ++a) {
                kmcsim_axis s{};
                kmcsim_get_axis(c, a, &s);
                states_.add(s.command_pos);
                states_.add(s.actual_pos);
                states_.add(s.speed);
                states_.add(s.driving);
                states_.add(s.rr1);
                states_.add(s.rr2);
            }
            int32_t wr4 = 0, bits = 0;
            kmcsim_get_outputs(c, &wr4, &bits);
            states_.add(wr4);
            states_.add(bits);
        }
    }

    void drain_trace() {
        static kmcsim_access buffer[4096];
        for (int n; (n = kmcsim_trace_read(buffer, 4096)) > 0;) {
            for (int i = 0; i < n; ++i) {
                const kmcsim_access& a = buffer[i];
                track(a);
                trace_.add(a.time);
                trace_.add(static_cast<uint64_t>(a.value) << 32 |
                           static_cast<uint64_t>(a.port) << 16 |
                           static_cast<uint64_t>(a.width) << 8 | a.write);
            }
        }
    }

    Reader in_;
    bool split_;
    bool print_;
    uint32_t bar3_[MAX_SIM_CARDS] = {};
    int sim_cards_ = 0;
    int scans_ = 0;
    uint64_t calls_ = 0;
    ProfileBound profiles_[MAX_SIM_CARDS];
    Hash results_, trace_, states_;
};

}  // namespace

void run_input(const uint8_t* data, size_t size) {
    static const bool print = std::getenv("KMC_FUZZ_PRINT") != nullptr;
    const Outcome first = Run(data, size, false, print).go();
    const Outcome again = Run(data, size, false, false).go();
    if (first.results != again.results || first.states != again.states) {
        fail("the same program gave other results or states");
    }
    if (first.trace != again.trace) fail("the same program gave another trace");
    const Outcome split = Run(data, size, true, false).go();
    if (first.results != split.results || first.states != split.states) {
        fail("splitting the clock advances changed the results or states");
    }
    tally(first.calls + again.calls + split.calls);
}

bool library_reads_card_positions(int32_t card, int sim_card) {
    bool same = true;
    for (int a = 1; a <= 4; ++a) {
        int32_t command = 0, actual = 0;
        get_command_pos(card, a, &command);
        get_actual_pos(card, a, &actual);
        kmcsim_axis s{};
        kmcsim_get_axis(sim_card, a, &s);
        if (command != s.command_pos || actual != s.actual_pos) {
            std::fprintf(stderr, "card %d axis %d: the library reads %d/%d, the card holds %d/%d\n",
                         card, a, command, actual, s.command_pos, s.actual_pos);
            same = false;
        }
    }
    return same;
}

}  // namespace kmc::fuzz
