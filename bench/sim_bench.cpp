// The simulated card's costs, through the library on the virtual bus:
//   access    one register access through the port primitives (manual and
//             real clock);
//   drive     a fixed drive of one virtual second, polled every 10 ms, at
//             8,000 and at 4,000,000 pulses/s: the cost must not depend on
//             the pulse rate;
//   program   four axes moving back and forth for 10 s of virtual time,
//             polled every 10 ms: the counter x_real_time is how much
//             faster than real time it runs;
//   initial   kmc2615_initial, whose scan makes 65,536 configuration reads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

constexpr uint16_t BASE = 0xE000;

void one_card_manual() {
    if (kmcsim_reset() != 0 || kmcsim_add_card(1, 0, 0, BASE | 1u) != 0) std::abort();
    if (kmc2615_initial() != 1) std::abort();
}

int32_t status(int32_t axis) {
    int32_t s = 0;
    get_status(0, axis, &s);
    return s;
}

void BM_AccessRead(benchmark::State& state) {
    one_card_manual();
    if (state.range(0) != 0) kmcsim_use_real_clock(1.0);
    uint32_t v = 0;
    for (auto _ : state) {
        GetPortVal(BASE, &v, 2);  // RR0
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_AccessRead)->ArgName("real_clock")->Arg(0)->Arg(1)->Repetitions(9);

void BM_AccessWrite(benchmark::State& state) {
    one_card_manual();
    if (state.range(0) != 0) kmcsim_use_real_clock(1.0);
    for (auto _ : state) SetPortVal(BASE + 12, 0x1234, 2);  // WR6
}
BENCHMARK(BM_AccessWrite)->ArgName("real_clock")->Arg(0)->Arg(1)->Repetitions(9);

// A position read while an S-curve drive is under way: a read command that
// evaluates the profile, and two data reads.
void BM_PositionWhileDriving(benchmark::State& state) {
    one_card_manual();
    set_startv(0, 1, 100);
    set_speed(0, 1, 8000);
    set_acc(0, 1, 200);
    set_ad_mode(0, 1, 1);
    set_acac(0, 1, 1000);
    continue_move(0, 1, 0);
    kmcsim_advance(0.01);
    int32_t pos = 0;
    for (auto _ : state) {
        get_command_pos(0, 1, &pos);
        benchmark::DoNotOptimize(pos);
    }
}
BENCHMARK(BM_PositionWhileDriving)->Repetitions(9);

// One virtual second of fixed drive at the given pulse rate: range 8,000,000
// (1 pulse/s per unit) for 8,000 pulses/s, range 16,000 (500 per unit) for
// 4,000,000 pulses/s.
void BM_FixedDrive(benchmark::State& state) {
    const auto rate = static_cast<int32_t>(state.range(0));
    one_card_manual();
    const int32_t range = rate > 8000 ? 16000 : 8000000;
    const int32_t multiplier = 8000000 / range;
    set_range(0, 1, range);
    set_startv(0, 1, rate / multiplier / 10);
    set_speed(0, 1, rate / multiplier);
    set_acc(0, 1, 8000);
    int32_t direction = 1;
    for (auto _ : state) {
        pmove(0, 1, direction * rate);
        while (status(1) != 0) kmcsim_advance(0.01);
        direction = -direction;
    }
    int32_t pos = 0;
    get_command_pos(0, 1, &pos);
    if (pos != 0 && pos != rate) std::abort();
}
BENCHMARK(BM_FixedDrive)->ArgName("pulses_per_s")->Arg(8000)->Arg(4000000)->Repetitions(5);

// Four axes with their own parameters and profiles, each moving back and
// forth; the host polls every 10 ms of virtual time and starts the next move
// of an axis as soon as it stops.
void BM_FourAxisProgram(benchmark::State& state) {
    constexpr double VIRTUAL_SECONDS = 10.0;
    constexpr double POLL = 0.01;
    double real = 0;
    for (auto _ : state) {
        one_card_manual();
        for (int32_t axis = 1; axis <= 4; ++axis) {
            set_range(0, axis, 8000000 / (axis * 10));
            set_startv(0, axis, 50 * axis);
            set_speed(0, axis, 1000 + 1500 * axis);
            set_acc(0, axis, 100 * axis);
            set_ad_mode(0, axis, axis % 2);
            set_acac(0, axis, 500 * axis);
        }
        const auto start = std::chrono::steady_clock::now();
        int32_t moves[4] = {0, 0, 0, 0};
        for (double t = 0; t < VIRTUAL_SECONDS; t += POLL) {
            for (int32_t axis = 1; axis <= 4; ++axis) {
                if (status(axis) != 0) continue;
                const int32_t sign = moves[axis - 1] % 2 == 0 ? 1 : -1;
                pmove(0, axis, sign * 20000 * axis);
                ++moves[axis - 1];
            }
            kmcsim_advance(POLL);
        }
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(moves);
    }
    state.counters["x_real_time"] =
        benchmark::Counter(VIRTUAL_SECONDS * static_cast<double>(state.iterations()) / real);
}
BENCHMARK(BM_FourAxisProgram)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Initial(benchmark::State& state) {
    one_card_manual();
    for (auto _ : state) {
        if (kmc2615_initial() != 1) std::abort();
    }
}
BENCHMARK(BM_Initial)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
