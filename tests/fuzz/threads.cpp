// Programs of calls from several threads at once, decoded from bytes, for
// ThreadSanitizer.
//
// Input: one byte of set-up (bit 0 the threads share the cards, else each
// has a card of its own; bit 1 a further thread drives the clock and the
// inputs; bit 2 three threads, else two; bit 3 two shared cards, else one),
// then rounds of up to MAX_CALLS operations per thread, from the same
// vocabulary as the single-thread target (the console's table of the
// exported functions), and the card's inputs, handwheel, step signal and
// encoder. The threads run a round at the same time; between rounds, with
// every other thread waiting, the main thread moves the manual clock on,
// rescans the bus (kmc2615_initial may not run beside other calls) or sets
// the process-wide vector-speed flag.
//
// A card of its own: card arguments that name a found card name the
// thread's card, port primitives reach only its window, and the vector-
// speed flag (one for the process) is left to the rounds' gaps. On the
// manual clock, moved only between rounds, a card's results cannot depend
// on how the threads interleave.
//
// Oracles, beyond ThreadSanitizer's:
// - every operation returns within CALL_BOUND_S;
// - the record of port accesses, with the library lock's sections marked
//   in it (the lock's entry and exit are wrapped at link time to make a
//   marker access inside the lock), shows the lock held by one thread at a
//   time and every register access of a locked call inside its thread's
//   section; a call that is not composite holds the lock at most once, so
//   its register sequence arrives whole;
// - with cards of their own and no clock thread, each card's accesses,
//   each thread's results and each card's state after every round are
//   those of running that thread alone (the other cards present, idle);
// - at the end the positions the library reads equal the card's own.
// With shared cards or a clock thread results depend on the interleaving;
// such programs check the lock sections and ThreadSanitizer only.
//
// KMC_FUZZ_PRINT=1 prints the calls of the run with every thread,
// KMC_FUZZ_ACCESSES=1 every access to the threads' own cards in every run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/discovery.h"
#include "core/state.h"
#include "fuzz/program.h"
#include "fuzz/vocabulary.h"
#include "kmc2615.h"
#include "kmc2615sim.h"

namespace kmc::fuzz {

namespace {

// The marker of the thread running now: its index among the workers, or
// CLOCK_ID, MAIN_ID; read by the lock's wrappers.
thread_local int g_thread_id = 4;

constexpr int MAX_THREADS = 3;
constexpr int CLOCK_ID = 3;
constexpr int MAIN_ID = 4;
constexpr int IDS = 5;
constexpr int MAX_ROUNDS = 6;
constexpr int MAX_CALLS = 8;  // per thread and round
// Under ThreadSanitizer, with other threads waiting for the lock.
constexpr double CALL_BOUND_S = 2.0;
constexpr uint32_t BAR3S_OWN[] = {0xE001, 0xD001, 0xC001};

// Marker ports: no card decodes them; a one-byte read of each is recorded.
constexpr uint16_t MARKER_BASE = 0x0100;
enum Marker : uint16_t { ENTER, LEAVE, CALL_LOCKED, CALL_COMPOSITE, CALL_FREE, CALL_END, MARKERS };

void mark(int id, Marker m) {
    uint32_t v = 0;
    GetPortVal(static_cast<uint16_t>(MARKER_BASE + id * MARKERS + m), &v, 1);
}

}  // namespace
}  // namespace kmc::fuzz

// The library lock, wrapped (-Wl,--wrap): a marker access just after the
// lock is entered and just before it is left.
extern "C" void __real__ZN3kmc8platform10lock_enterEv();
extern "C" void __real__ZN3kmc8platform10lock_leaveEv();
extern "C" void __wrap__ZN3kmc8platform10lock_enterEv() {
    __real__ZN3kmc8platform10lock_enterEv();
    kmc::fuzz::mark(kmc::fuzz::g_thread_id, kmc::fuzz::ENTER);
}
extern "C" void __wrap__ZN3kmc8platform10lock_leaveEv() {
    kmc::fuzz::mark(kmc::fuzz::g_thread_id, kmc::fuzz::LEAVE);
    __real__ZN3kmc8platform10lock_leaveEv();
}

namespace kmc::fuzz {
namespace {

enum class Call : uint8_t { LOCKED, COMPOSITE, FREE };

// Composite functions call other exports, each taking the lock itself.
Call call_kind(const Function& f) {
    static constexpr std::string_view COMPOSITES[] = {
        "disable_soft_limit", "enable_soft_limit",  "set_soft_limit",      "stop_axis",
        "stop_all",           "set_symmetry_speed", "set_unsymmetry_speed"};
    if (f.name == "GetPortVal" || f.name == "SetPortVal") return Call::FREE;
    if (f.family == "Speed-profile moves") return Call::COMPOSITE;
    for (std::string_view c : COMPOSITES) {
        if (f.name == c) return Call::COMPOSITE;
    }
    return Call::LOCKED;
}

enum Kind : uint8_t {
    NONE,
    CALL,
    SET_INPUT,
    SET_INPUT_LATER,
    HANDWHEEL,
    STEP_SIGNAL,
    SET_ENCODER,
    // The clock thread's own
    ADVANCE,
    ADVANCE_TO_EVENT,
    REAL_CLOCK,
    MANUAL_CLOCK,
    READ_AXIS,
};
constexpr int WORKER_SIM_OPS = 5;  // SET_INPUT .. SET_ENCODER
constexpr int CLOCK_OPS = 9;       // SET_INPUT .. READ_AXIS

enum Between : uint8_t {
    B_NOTHING,
    B_ADVANCE,
    B_ADVANCE_HUGE,
    B_TO_EVENT,
    B_RESCAN,
    B_VECTOR,
    B_OPS
};

struct Op {
    Kind kind = NONE;
    const Bound* bound = nullptr;
    int card = 0, axis = 1, input = 0, level = 0;
    int32_t value = 0;
    uint64_t ns = 0;
    Value args[console::MAX_PARAMS];
};

struct Gap {
    Between kind = B_NOTHING;
    uint64_t ns = 0;
    int value = 0;
};

struct Program {
    bool shared = false, clock = false;
    int threads = 2, cards = 2, rounds = 0;
    Op ops[MAX_THREADS + 1][MAX_ROUNDS][MAX_CALLS];  // the clock thread's at MAX_THREADS
    int count[MAX_THREADS + 1][MAX_ROUNDS] = {};
    Gap gaps[MAX_ROUNDS];
    bool separate() const { return !shared && !clock; }
};

void decode_call(Reader& in, const Program& p, int thread, Op& op) {
    const Table& t = table();
    const size_t calls = t.count - 1;  // kmc2615_initial only between rounds
    const size_t k = in.byte() % (calls + WORKER_SIM_OPS);
    const auto sim_card = [&] { return p.shared ? in.byte() % p.cards : thread; };
    if (k >= calls) {
        op.kind = static_cast<Kind>(SET_INPUT + (k - calls));
        op.card = sim_card();
        op.axis = 1 + in.byte() % 4;
        op.input = in.byte() % 13;
        op.level = in.byte() & 1;
        op.value = in.pick(I32S, [&] { return static_cast<int32_t>(in.u32()); });
        op.ns = in.pick(SMALL_NS, [] { return uint64_t{0}; });
        return;
    }
    const Bound& b = t.rows[k];
    const Function& f = *b.function;
    for (size_t i = 0; i < f.arity; ++i) decode_arg(in, f.types[i], f.params[i], op.args[i]);
    const Call kind = call_kind(f);
    if (p.shared && kind == Call::FREE) return;             // unlocked accesses to a shared card
    if (!p.shared && f.name == "set_vector_speed") return;  // one flag for every card
    op.kind = CALL;
    op.bound = &b;
    for (size_t i = 0; i < f.arity; ++i) {
        Value& v = op.args[i];
        if (f.params[i] == "card" && f.types[i] == Type::I32 && v.integer >= 0 &&
            v.integer < p.cards) {
            v.integer = p.shared ? v.integer : thread;
        }
        if (!p.shared && f.types[i] == Type::U16) {
            v.integer = static_cast<int64_t>((BAR3S_OWN[thread] & ~3u) | (v.integer & 0xF));
        }
    }
}

void decode_clock(Reader& in, const Program& p, Op& op) {
    op.kind = static_cast<Kind>(SET_INPUT + in.byte() % CLOCK_OPS);
    op.card = in.byte() % p.cards;
    op.axis = 1 + in.byte() % 4;
    op.input = in.byte() % 13;
    op.level = in.byte() & 1;
    op.value = in.pick(I32S, [&] { return static_cast<int32_t>(in.u32()); });
    op.ns = in.pick(SMALL_NS, [] { return uint64_t{0}; });
}

void decode(const uint8_t* data, size_t size, Program& p) {
    Reader in(data, size);
    const uint8_t setup = in.byte();
    p.shared = (setup & 1) != 0;
    p.clock = (setup & 2) != 0;
    p.threads = (setup & 4) != 0 ? 3 : 2;
    p.cards = p.shared ? ((setup & 8) != 0 ? 2 : 1) : p.threads;
    p.rounds = 0;
    while (p.rounds < MAX_ROUNDS && !in.empty()) {
        const int r = p.rounds++;
        for (int t = 0; t < p.threads; ++t) {
            p.count[t][r] = in.byte() % (MAX_CALLS + 1);
            for (int i = 0; i < p.count[t][r]; ++i) decode_call(in, p, t, p.ops[t][r][i]);
        }
        if (p.clock) {
            p.count[MAX_THREADS][r] = in.byte() % (MAX_CALLS + 1);
            for (int i = 0; i < p.count[MAX_THREADS][r]; ++i) {
                decode_clock(in, p, p.ops[MAX_THREADS][r][i]);
            }
        }
        Gap& g = p.gaps[r];
        g.kind = static_cast<Between>(in.byte() % B_OPS);
        g.ns = g.kind == B_ADVANCE_HUGE ? in.pick(HUGE_NS, [] { return uint64_t{0}; })
                                        : in.pick(SMALL_NS, [] { return uint64_t{0}; });
        g.value = in.byte();
    }
}

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------

class Barrier {
public:
    explicit Barrier(int parties) : parties_(parties) {}
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t generation = generation_;
        if (++waiting_ == parties_) {
            waiting_ = 0;
            ++generation_;
            cv_.notify_all();
            return;
        }
        cv_.wait(lock, [&] { return generation_ != generation; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    const int parties_;
    int waiting_ = 0;
    uint64_t generation_ = 0;
};

struct Outcome {
    Hash results[MAX_THREADS];   // each thread's results and delivered values
    Hash accesses[MAX_THREADS];  // each own card's accesses, markers left out
    Hash states[MAX_THREADS];    // each own card after every round
    uint64_t calls = 0;          // library calls made
};

// Checks the record of one run as it is drained, round by round.
class SectionCheck {
public:
    SectionCheck(const Program& p, Outcome& out) : p_(p), out_(out) {}

    void take(const kmcsim_access& a) {
        if (a.port >= MARKER_BASE && a.port < MARKER_BASE + IDS * MARKERS) {
            marker((a.port - MARKER_BASE) / MARKERS,
                   static_cast<Marker>((a.port - MARKER_BASE) % MARKERS));
            return;
        }
        // The thread a card's access is of: by its card when the cards are
        // the threads' own.
        int of = -1;
        if (!p_.shared) {
            for (int t = 0; t < p_.threads; ++t) {
                const uint32_t base = BAR3S_OWN[t] & ~3u;
                if (a.port >= base && a.port < base + 16) of = t;
            }
            if (of >= 0) {
                static const bool print = std::getenv("KMC_FUZZ_ACCESSES") != nullptr;
                if (print) {
                    std::printf("  card %d: %s 0x%04X %s 0x%X (%d) at %.9g\n", of,
                                a.write ? "write" : "read", a.port, a.write ? "<-" : "->", a.value,
                                a.width, a.time);
                }
                Hash& h = out_.accesses[of];
                h.add(a.time);
                h.add(static_cast<uint64_t>(a.value) << 32 | static_cast<uint64_t>(a.port) << 16 |
                      static_cast<uint64_t>(a.width) << 8 | a.write);
            }
        }
        if (of >= 0 && in_call_[of] && kind_[of] == Call::FREE) return;  // no lock
        if (holder_ < 0) {
            std::fprintf(stderr, "access to port 0x%04X outside the lock\n", a.port);
            fail("a register access of a locked call outside the lock");
        }
        if (of >= 0 && of != holder_ && holder_ != MAIN_ID) {
            std::fprintf(stderr, "card of thread %d accessed in the lock section of thread %d\n",
                         of, holder_);
            fail("a card accessed inside another thread's lock section");
        }
    }

private:
    void marker(int id, Marker m) {
        switch (m) {
        case ENTER:
            if (holder_ >= 0) {
                std::fprintf(stderr, "thread %d entered the lock held by thread %d\n", id, holder_);
                fail("two threads inside the library lock");
            }
            holder_ = id;
            ++sections_[id];
            break;
        case LEAVE:
            if (holder_ != id) fail("the lock left by a thread that does not hold it");
            holder_ = -1;
            break;
        case CALL_LOCKED:
        case CALL_COMPOSITE:
        case CALL_FREE:
            in_call_[id] = true;
            kind_[id] = m == CALL_FREE        ? Call::FREE
                        : m == CALL_COMPOSITE ? Call::COMPOSITE
                                              : Call::LOCKED;
            sections_[id] = 0;
            break;
        case CALL_END:
            if (kind_[id] != Call::COMPOSITE && sections_[id] > 1) {
                std::fprintf(stderr, "thread %d: %d lock sections in one call\n", id,
                             sections_[id]);
                fail("a call that is not composite took the lock more than once");
            }
            in_call_[id] = false;
            break;
        case MARKERS:
            break;
        }
    }

    const Program& p_;
    Outcome& out_;
    int holder_ = -1;
    int sections_[IDS] = {};
    bool in_call_[IDS] = {};
    Call kind_[IDS] = {};
};

class Run {
public:
    // alone < 0: every thread at once; else only that thread, in this one.
    Run(const Program& p, int alone, bool print)
        : p_(p), alone_(alone), print_(print), check_(p, out_) {}

    Outcome go() {
        start();
        if (alone_ >= 0) {
            g_thread_id = alone_;
            for (int r = 0; r < p_.rounds; ++r) {
                for (int i = 0; i < p_.count[alone_][r]; ++i) run_op(alone_, p_.ops[alone_][r][i]);
                end_round(r);
            }
            g_thread_id = MAIN_ID;
        } else {
            const int parties = p_.threads + (p_.clock ? 1 : 0) + 1;
            Barrier barrier(parties);
            std::vector<std::thread> threads;
            const auto body = [&](int id, int slot) {
                g_thread_id = id;
                for (int r = 0; r < p_.rounds; ++r) {
                    barrier.wait();
                    for (int i = 0; i < p_.count[slot][r]; ++i) run_op(slot, p_.ops[slot][r][i]);
                    barrier.wait();
                }
            };
            for (int t = 0; t < p_.threads; ++t) threads.emplace_back(body, t, t);
            if (p_.clock) threads.emplace_back(body, CLOCK_ID, MAX_THREADS);
            for (int r = 0; r < p_.rounds; ++r) {
                barrier.wait();
                barrier.wait();
                end_round(r);
            }
            for (auto& th : threads) th.join();
        }
        check_positions();
        if (kmcsim_trace_dropped() != 0) fail("the trace dropped accesses");
        out_.calls = calls_.load();
        return out_;
    }

private:
    void start() {
        g_state.card_count.store(0);
        for (auto& base : g_state.card_base) base.store(0);
        for (auto& card : g_state.out_bits) {
            for (auto& bit : card) bit.store(0);
        }
        for (CardShadow& card : g_state.cards) card = CardShadow{};
        g_state.vector_mode = 0;
        kmcsim_reset();
        uint32_t bases[MAX_THREADS];
        for (int i = 0; i < p_.cards; ++i) {
            kmcsim_add_card(1, i, 0, BAR3S_OWN[i]);
            bases[i] = BAR3S_OWN[i] & ~3u;
        }
        install_cards(bases, p_.cards);
        kmcsim_trace_enable(1);
    }

    void run_op(int slot, const Op& op) {
        const auto t0 = std::chrono::steady_clock::now();
        const int id = g_thread_id;
        Hash* results = slot < MAX_THREADS ? &out_.results[slot] : nullptr;
        switch (op.kind) {
        case NONE:
            break;
        case CALL: {
            const Function& f = *op.bound->function;
            Value args[console::MAX_PARAMS];
            std::copy(std::begin(op.args), std::end(op.args), std::begin(args));
            const Call kind = call_kind(f);
            mark(id, kind == Call::FREE        ? CALL_FREE
                     : kind == Call::COMPOSITE ? CALL_COMPOSITE
                                               : CALL_LOCKED);
            const int64_t result = f.invoke(op.bound->entry, args);
            calls_.fetch_add(1);
            mark(id, CALL_END);
            if (print_)
                std::printf("[%d] %.*s -> %" PRId64 "\n", id, static_cast<int>(f.name.size()),
                            f.name.data(), result);
            results->add(static_cast<uint64_t>(result));
            for (size_t i = 0; i < f.arity; ++i) {
                if (console::is_output(f.types[i])) {
                    results->add(args[i].out_i32);
                    results->add(args[i].out_u32);
                }
            }
            break;
        }
        default:
            sim(op, results);
            break;
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (took > CALL_BOUND_S) {
            std::fprintf(stderr, "an operation of thread %d took %.3f s\n", id, took);
            fail("an operation did not return within the bound");
        }
    }

    void sim(const Op& op, Hash* results) {
        int r = 0;
        switch (op.kind) {
        case SET_INPUT:
            r = kmcsim_set_input(op.card, op.axis, op.input, op.level);
            break;
        case SET_INPUT_LATER: {
            double now = 0;
            kmcsim_time(&now);
            r = kmcsim_set_input_at(op.card, op.axis, op.input, op.level,
                                    now + static_cast<double>(op.ns) * 1e-9);
            break;
        }
        case HANDWHEEL:
            r = kmcsim_handwheel(op.card, op.axis, op.value);
            break;
        case STEP_SIGNAL:
            r = kmcsim_step_signal(op.card);
            break;
        case SET_ENCODER:
            r = kmcsim_set_actual_pos(op.card, op.axis, op.value);
            break;
        case ADVANCE:
            r = kmcsim_advance(static_cast<double>(op.ns) * 1e-9);
            break;
        case ADVANCE_TO_EVENT: {
            double now = 0, next = 0;
            kmcsim_time(&now);
            kmcsim_next_event(&next);
            if (next > now) r = kmcsim_advance((next - now) * (1 + op.level) / 2);
            break;
        }
        case REAL_CLOCK:
            r = kmcsim_use_real_clock(op.level != 0 ? 1000.0 : 1.0);
            break;
        case MANUAL_CLOCK:
            r = kmcsim_use_manual_clock();
            break;
        case READ_AXIS: {
            kmcsim_axis s{};
            r = kmcsim_get_axis(op.card, op.axis, &s);
            break;
        }
        default:
            break;
        }
        if (results != nullptr) results->add(static_cast<uint64_t>(static_cast<uint32_t>(r)));
    }

    // Every other thread waits: the record so far, each card's state, then
    // the gap's operation.
    void end_round(int r) {
        kmcsim_use_manual_clock();
        drain();
        for (int c = 0; c < p_.cards && c < MAX_THREADS; ++c) {
            for (int a = 1; a <= 4; ++a) {
                kmcsim_axis s{};
                kmcsim_get_axis(c, a, &s);
                Hash& h = out_.states[c];
                h.add(s.command_pos);
                h.add(s.actual_pos);
                h.add(s.speed);
                h.add(s.driving);
                h.add(s.rr1);
                h.add(s.rr2);
            }
            int32_t wr4 = 0, bits = 0;
            kmcsim_get_outputs(c, &wr4, &bits);
            out_.states[c].add(wr4);
            out_.states[c].add(bits);
        }
        const Gap& g = p_.gaps[r];
        switch (g.kind) {
        case B_NOTHING:
            break;
        case B_ADVANCE:
        case B_ADVANCE_HUGE:
            kmcsim_advance(static_cast<double>(g.ns) * 1e-9);
            break;
        case B_TO_EVENT: {
            // The next event of any card: of the other threads' cards too,
            // so not with cards of their own.
            if (p_.separate()) break;
            double now = 0, next = 0;
            kmcsim_time(&now);
            kmcsim_next_event(&next);
            if (next > now) kmcsim_advance((next - now) * (1 + g.value % 8) / 8);
            break;
        }
        case B_RESCAN:
            // 131,072 configuration accesses: unrecorded.
            kmcsim_trace_enable(0);
            if (kmc2615_initial() != p_.cards) fail("a rescan found other cards");
            kmcsim_trace_enable(1);
            break;
        case B_VECTOR:
            set_vector_speed(0, g.value & 1);
            drain();
            break;
        case B_OPS:
            break;
        }
    }

    void drain() {
        static kmcsim_access buffer[4096];
        for (int n; (n = kmcsim_trace_read(buffer, 4096)) > 0;) {
            for (int i = 0; i < n; ++i) check_.take(buffer[i]);
        }
    }

    void check_positions() {
        for (int32_t card = 0; card < p_.cards; ++card) {
            if (!library_reads_card_positions(card, card))
                fail("the library's positions differ from the card's");
        }
        drain();
    }

    const Program& p_;
    const int alone_;
    const bool print_;
    Outcome out_;
    SectionCheck check_;
    std::atomic<uint64_t> calls_{0};
};

}  // namespace

void run_threads_input(const uint8_t* data, size_t size) {
    static const bool print = std::getenv("KMC_FUZZ_PRINT") != nullptr;
    static const auto program = std::make_unique<Program>();
    Program& p = *program;
    p = Program{};
    decode(data, size, p);
    if (print) {
        std::printf("%s cards, %d threads%s, %d rounds\n", p.shared ? "shared" : "own", p.threads,
                    p.clock ? " and the clock's" : "", p.rounds);
    }
    const Outcome together = Run(p, -1, print).go();
    uint64_t calls = together.calls;
    if (!p.separate()) {
        tally(calls);
        return;
    }
    for (int t = 0; t < p.threads; ++t) {
        const Outcome alone = Run(p, t, false).go();
        calls += alone.calls;
        if (alone.results[t].value() != together.results[t].value()) {
            std::fprintf(stderr, "thread %d\n", t);
            fail("a thread's results differ from those of running it alone");
        }
        if (alone.accesses[t].value() != together.accesses[t].value()) {
            std::fprintf(stderr, "card %d\n", t);
            fail("a card's port accesses differ from those of running its thread alone");
        }
        if (alone.states[t].value() != together.states[t].value()) {
            std::fprintf(stderr, "card %d\n", t);
            fail("a card's states differ from those of running its thread alone");
        }
    }
    tally(calls);
}

}  // namespace kmc::fuzz
