// What simulating an interpolation costs: a full circle of radius 100,000
// pulses and a three-axis line of 2,000,000 pulses on the longest axis, run
// through the library on the simulated card's manual clock. Reported as
// pulses simulated (all axes) per second of processor time, with the
// positions read back every millisecond of virtual time, and with the whole
// path in one advance of the clock; and the time of single accesses to long
// three-axis lines, the worst over many line shapes among them; and the
// corner count of the steps moving two axes: its set-up per line and one
// count, on the shapes that cost the lattice count most.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "kmc2615.h"
#include "kmc2615sim.h"
#include "sim/cone_count.h"
#include "sim/pair_steps.h"

namespace {

using ConeCountPtr = std::unique_ptr<kmc::sim::ConeCount>;

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One card, range 16,000 (multiplier 500) and 8,000 speed units on the
// lead axis: 4,000,000 steps per second of virtual time.
void setup(bool vector) {
    kmcsim_reset();
    kmcsim_add_card(1, 0, 0, 0x0000E001);
    kmcsim_use_manual_clock();
    kmc2615_initial();
    for (int a = 1; a <= 3; ++a) {
        set_range(0, a, 16000);
        set_startv(0, a, 8000);
        set_speed(0, a, 8000);
    }
    set_vector_speed(0, vector ? 1 : 0);
}

// The path starts from the origin each time.
void rewind() {
    for (int a = 1; a <= 3; ++a) set_command_pos(0, a, 0);
}

bool group_driving() {
    int32_t s = 0;
    get_inp_status(0, &s);
    return s != 0;
}

// Runs the started path to its end, reading the positions every `poll`
// seconds of virtual time (or once at the end when poll is 0).
void run(double poll) {
    if (poll <= 0) {
        kmcsim_advance(3600);
    } else {
        while (group_driving()) {
            kmcsim_advance(poll);
            int32_t p = 0;
            for (int a = 1; a <= 3; ++a) get_command_pos(0, a, &p);
            benchmark::DoNotOptimize(p);
        }
    }
}

void report(benchmark::State& state, double pulses, double cpu) {
    state.counters["pulses"] = pulses;
    state.counters["pulses_per_cpu_s"] = pulses * static_cast<double>(state.iterations()) / cpu;
}

// Full circle: 8 r pulses over both axes (4 r each).
void BM_FullCircle(benchmark::State& state) {
    const bool vector = state.range(0) != 0;
    const double poll = static_cast<double>(state.range(1)) * 1e-3;
    double cpu = 0;
    setup(vector);
    for (auto _ : state) {
        state.PauseTiming();
        rewind();
        state.ResumeTiming();
        const double c0 = cpu_seconds();
        inp_cw_arc(0, 1, 2, 0, 0, 100000, 0);
        run(poll);
        cpu += cpu_seconds() - c0;
        int32_t x = 1;
        get_command_pos(0, 1, &x);
        if (x != 0) state.SkipWithError("the circle did not close");
    }
    report(state, 800000, cpu);
}
BENCHMARK(BM_FullCircle)
    ->ArgNames({"vector", "poll_ms"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// Three-axis line of 2,000,000 steps: 2,000,000 + 1,300,000 + 700,000 pulses.
void BM_Line3(benchmark::State& state) {
    const bool vector = state.range(0) != 0;
    const double poll = static_cast<double>(state.range(1)) * 1e-3;
    double cpu = 0;
    setup(vector);
    for (auto _ : state) {
        state.PauseTiming();
        rewind();
        state.ResumeTiming();
        const double c0 = cpu_seconds();
        inp_move3(0, 1, 2, 3, 2000000, -1300000, 700000);
        run(poll);
        cpu += cpu_seconds() - c0;
        int32_t z = 0;
        get_command_pos(0, 3, &z);
        if (z != 700000) state.SkipWithError("the line did not reach its end");
    }
    report(state, 4000000, cpu);
}
BENCHMARK(BM_Line3)
    ->ArgNames({"vector", "poll_ms"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

// Long constant-vector-speed three-axis lines: what one start costs (the
// interpolation command word) and one read of the positions far into the
// path, with the path stopped again after it. No access may cost more than
// a few microseconds whatever the end points.
void BM_LongLine3Access(benchmark::State& state) {
    static constexpr int32_t ENDS[][3] = {
        {534489600, 5, -1},                     // two short minor axes
        {2000000000, -1300000001, 700000003},   // two long minor axes
        {2147483647, 1073493117, -1015708786},  // two long ones, about the most rows
    };
    const int32_t* e = ENDS[state.range(0)];
    setup(true);
    for (auto _ : state) {
        state.PauseTiming();
        rewind();
        state.ResumeTiming();
        inp_move3(0, 1, 2, 3, e[0], e[1], e[2]);
        kmcsim_advance(100.0);
        int32_t p = 0;
        for (int a = 1; a <= 3; ++a) get_command_pos(0, a, &p);
        benchmark::DoNotOptimize(p);
        sudden_stop(0, 1);
    }
}
BENCHMARK(BM_LongLine3Access)
    ->ArgName("ends")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// The far access of the longest of those lines once the line has been
// polled for a while (400 polls, one every millisecond of virtual time):
// by then the card has built the line's corner cones a little at every
// poll, and a far access counts with them instead of plane by plane.
void BM_LongLine3FarAfterPolls(benchmark::State& state) {
    setup(true);
    int32_t p = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rewind();
        inp_move3(0, 1, 2, 3, 2147483647, 1073493117, -1015708786);
        for (int i = 0; i < 400; ++i) {
            kmcsim_advance(1e-3);
            get_command_pos(0, 1, &p);
        }
        state.ResumeTiming();
        kmcsim_advance(100.0);
        for (int a = 1; a <= 3; ++a) get_command_pos(0, a, &p);
        benchmark::DoNotOptimize(p);
        state.PauseTiming();
        sudden_stop(0, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LongLine3FarAfterPolls)->Unit(benchmark::kMicrosecond);

// The worst single call over three-axis line shapes: lengths up to 2^31 on
// an axis, shorter axes long and short, coprime, near-equal and near-simple
// ratios, every sign combination; plain, with constant vector speed, and
// with constant vector speed and both soft limits of every axis armed at
// 95 % of its travel, which the card plans as events. Each line starts from
// the origin, the clock jumps far into it twice (to 9 % and
// 61 % of the path), the positions are read after each jump, and the line
// is stopped. Every call is timed on its own: the start, each advance, each
// position read and the stop; each line runs three times and a call counts
// with its shortest time, so that a preempted call does not pass for a
// slow one. Reported for each mode (plain, vector, limits): the longest call in
// microseconds and the shape it came from (index into the table times 8
// plus the sign combination, bit k negating axis k + 1).
void BM_LineShapesWorstCall(benchmark::State& state) {
    static constexpr int32_t SHAPES[][3] = {
        {2147483647, 1073493117, 1015708786},  // two long unrelated shorter axes
        {2147483647, 1518500249, 1239850262},  // about 1 : 1/sqrt 2 : 1/sqrt 3
        {2147483647, 1327217884, 820265763},   // golden ratios
        {INT32_MIN, 2147483647, 1234567891},   // 2^31 and a near-equal axis
        {2147483647, 1073741824, 1073741823},  // shorter axes near-equal, half
        {2147483647, 2147483646, 2147483645},  // all near-equal
        {2147483647, 715827883, 1431655765},   // near 1 : 1/3 : 2/3
        {2000000000, 1300000001, 700000003},   // long, coprime
        {1999999999, 999999999, 666666667},    // near 1 : 1/2 : 1/3
        {534489600, 5, 1},                     // two short shorter axes
        {2147483647, 3, 1073741825},           // one short, one near half
        {2147483647, 65537, 2147418113},       // one short, one near full
    };
    constexpr int SHAPE_COUNT = sizeof(SHAPES) / sizeof(SHAPES[0]);
    constexpr int CALLS = 10, RUNS = 3;
    // 4,000,000 steps per second: a line of 2^31 steps takes 537 s.
    constexpr double STEPS_PER_S = 4000000.0;
    constexpr int MODES = 3;
    double worst[MODES] = {};
    int worst_shape[MODES] = {-1, -1, -1};
    for (auto _ : state) {
        for (int mode = 0; mode < MODES; ++mode) {
            setup(mode != 0);
            for (int s = 0; s < SHAPE_COUNT; ++s) {
                for (int signs = 0; signs < 8; ++signs) {
                    int32_t e[3];
                    uint32_t longest = 0;
                    for (int a = 0; a < 3; ++a) {
                        const int32_t v = SHAPES[s][a];
                        e[a] = (signs >> a & 1) != 0 && v != INT32_MIN ? -v : v;
                        const uint32_t m = e[a] < 0 ? 0u - static_cast<uint32_t>(e[a])
                                                    : static_cast<uint32_t>(e[a]);
                        longest = std::max(longest, m);
                    }
                    const double duration = static_cast<double>(longest) / STEPS_PER_S;
                    for (int a = 0; a < 3 && mode == 2; ++a) {
                        const double m = std::abs(static_cast<double>(e[a]));
                        const auto limit = static_cast<int32_t>(0.95 * m);
                        set_soft_limit(0, a + 1, limit, -limit);
                        enable_soft_limit(0, a + 1, 0);
                    }
                    double shortest[CALLS];
                    std::fill(shortest, shortest + CALLS, 1e300);
                    for (int run = 0; run < RUNS; ++run) {
                        int call = 0;
                        auto timed = [&](auto f) {
                            const auto t0 = std::chrono::steady_clock::now();
                            f();
                            const std::chrono::duration<double, std::micro> us =
                                std::chrono::steady_clock::now() - t0;
                            shortest[call] = std::min(shortest[call], us.count());
                            ++call;
                        };
                        rewind();
                        timed([&] { inp_move3(0, 1, 2, 3, e[0], e[1], e[2]); });
                        double now = 0;
                        for (const double at : {0.09, 0.61}) {
                            timed([&] { kmcsim_advance(at * duration - now); });
                            now = at * duration;
                            for (int a = 1; a <= 3; ++a) {
                                int32_t p = 0;
                                timed([&] { get_command_pos(0, a, &p); });
                                benchmark::DoNotOptimize(p);
                            }
                        }
                        timed([&] { sudden_stop(0, 1); });
                    }
                    const double line_worst = *std::max_element(shortest, shortest + CALLS);
                    if (line_worst > worst[mode]) {
                        worst[mode] = line_worst;
                        worst_shape[mode] = s * 8 + signs;
                    }
                }
            }
        }
    }
    state.counters["plain_worst_us"] = worst[0];
    state.counters["plain_worst_shape"] = worst_shape[0];
    state.counters["vector_worst_us"] = worst[1];
    state.counters["vector_worst_shape"] = worst_shape[1];
    state.counters["limits_worst_us"] = worst[2];
    state.counters["limits_worst_shape"] = worst_shape[2];
}
BENCHMARK(BM_LineShapesWorstCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// The longest of those lines polled every millisecond of virtual time, with
// a compare stop armed on its third axis far ahead, so that the card plans
// that event at every access: the cost of one poll.
void BM_LongLine3Poll(benchmark::State& state) {
    setup(true);
    rewind();
    inp_move3(0, 1, 2, 3, 2147483647, 1073493117, -1015708786);
    set_comp_stop1(0, 3, 4, -1000000000, 1, 1, 1);
    kmcsim_advance(10.0);
    for (auto _ : state) {
        kmcsim_advance(1e-3);
        int32_t p = 0;
        for (int a = 1; a <= 3; ++a) get_command_pos(0, a, &p);
        benchmark::DoNotOptimize(p);
    }
    sudden_stop(0, 1);
}
BENCHMARK(BM_LongLine3Poll)->Unit(benchmark::kMicrosecond);

// Shapes of the longest lines for the steps moving both shorter axes: the
// two that cost the plane-by-plane count most, then others of many pieces.
constexpr uint64_t CONE_SHAPES[][3] = {
    {2147483647, 1073493117, 1015708786}, {2147483647, 1518500249, 1239850262},
    {2147483647, 1809098487, 419449462},  {2147483647, 1352662845, 1318466551},
    {2000000000, 1300000001, 700000003},
};

ConeCountPtr make_cone_count() {
    return std::make_unique<kmc::sim::ConeCount>();
}

// Splitting the four corners of a line into pieces, once per line.
void BM_ConeCountInit(benchmark::State& state) {
    const uint64_t* s = CONE_SHAPES[state.range(0)];
    const ConeCountPtr cones = make_cone_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cones->init(s[0], s[1], s[2]));
    }
    state.counters["pieces"] = cones->pieces();
}
BENCHMARK(BM_ConeCountInit)->ArgName("shape")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// One count at steps spread over the line; the plane-by-plane count of the
// same steps beside it.
void BM_ConeCountQuery(benchmark::State& state) {
    const uint64_t* s = CONE_SHAPES[state.range(0)];
    const ConeCountPtr cones = make_cone_count();
    cones->init(s[0], s[1], s[2]);
    uint64_t j = 12345;
    for (auto _ : state) {
        j = (j * 48271) % s[0] + 1;
        benchmark::DoNotOptimize(cones->count(j));
    }
}
BENCHMARK(BM_ConeCountQuery)->ArgName("shape")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_PairStepsQuery(benchmark::State& state) {
    const uint64_t* s = CONE_SHAPES[state.range(0)];
    const kmc::sim::PairSteps pair(s[0], s[1], s[2]);
    uint64_t j = 12345;
    for (auto _ : state) {
        j = (j * 48271) % s[0] + 1;
        benchmark::DoNotOptimize(pair.count(j));
    }
}
BENCHMARK(BM_PairStepsQuery)->ArgName("shape")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
