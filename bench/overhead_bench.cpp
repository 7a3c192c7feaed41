// What the library adds to the port accesses a call makes. Each call is
// measured against the very same accesses issued straight to the same
// backend, on two backends:
//   discard  every access does nothing: the difference is the library's own
//            cost per call (validation, lock, shadows, the port primitives);
//   delay    every access waits about as long as a PCI port access (0.5 us):
//            the ratio is what a caller sees on a real card.
// A summary of both follows the usual benchmark output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/registers.h"
#include "kmc2615.h"
#include "platform/backend.h"
#include "platform/recording.h"

namespace {

using namespace kmc;
namespace rec = kmc::recording;

constexpr uint16_t BASE = 0xE000;
constexpr uint32_t ACCESS_NS = 500;

void wr(WrReg r, uint32_t v) {
    platform::port_write(static_cast<uint16_t>(BASE + r.offset), v, 2);
}
uint32_t rd(RrReg r) {
    return platform::port_read(static_cast<uint16_t>(BASE + r.offset), 2);
}

double elapsed_ns(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since)
        .count();
}

// The busy wait that makes one access of the delay backend cost ACCESS_NS:
// the backend's wait overshoots by about the cost of reading the clock.
// The quickest of several trials is taken, as load on the machine only
// ever adds time.
uint32_t calibrated_delay_ns() {
    static const uint32_t delay = [] {
        constexpr int ACCESSES = 1000;
        constexpr int TRIALS = 7;
        rec::set_mode(rec::Mode::delay);
        uint32_t ns = ACCESS_NS;
        for (int round = 0; round < 3; ++round) {
            rec::set_delay_ns(ns);
            double best = 1e12;
            for (int t = 0; t < TRIALS; ++t) {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < ACCESSES; ++i) wr(WR6, 0);
                best = std::min(best, elapsed_ns(start) / ACCESSES);
            }
            const double over = best - ACCESS_NS;
            if (over < 1.0 || over > ns / 2.0) break;
            ns -= static_cast<uint32_t>(over);
        }
        rec::set_mode(rec::Mode::record);
        return ns;
    }();
    return delay;
}

// One card at BASE, initialised on the recording bus, then the backend mode.
void use_backend(rec::Mode mode) {
    const uint32_t delay = calibrated_delay_ns();
    rec::reset();
    rec::add_card(1, 0, 0, BASE | 1u);
    if (kmc2615_initial() != 1) std::abort();
    rec::take();
    rec::set_delay_ns(delay);
    rec::set_mode(mode);
}

struct Call {
    const char* name;
    int accesses;
    void (*library)();
    void (*direct)();  // the same accesses, in the same order
};

const Call CALLS[] = {
    {"set_speed", 2, [] { benchmark::DoNotOptimize(set_speed(0, 1, 1000)); },
     [] {
         wr(WR6, 1000);
         wr(WR0, 0x0105);
     }},
    {"pmove", 7, [] { benchmark::DoNotOptimize(pmove(0, 1, 10000)); },
     [] {
         wr(WR6, 0x1200);
         wr(WR7, 0x007A);
         wr(WR0, 0x0100);
         wr(WR6, 0x2710);
         wr(WR7, 0x0000);
         wr(WR0, 0x0106);
         wr(WR0, 0x0120);
     }},
    {"get_command_pos", 3,
     [] {
         int32_t pos = 0;
         benchmark::DoNotOptimize(get_command_pos(0, 1, &pos));
         benchmark::DoNotOptimize(pos);
     },
     [] {
         wr(WR0, 0x0110);
         const uint32_t high = rd(RR7);
         const uint32_t low = rd(RR6);
         benchmark::DoNotOptimize(static_cast<int32_t>((high << 16) | low));
     }},
    {"set_limit_mode", 2, [] { benchmark::DoNotOptimize(set_limit_mode(0, 1, 1, 1)); },
     [] {
         wr(WR0, 0x010F);
         wr(WR2, 0x005C);
     }},
};

const char* mode_name(rec::Mode m) {
    return m == rec::Mode::discard ? "discard" : "delay";
}

// One benchmark per call and backend. Every iteration times a batch of the
// direct accesses and a batch of library calls, alternating which goes
// first, so that changes of load on the machine hit both sides alike.
void run_pair(benchmark::State& state, rec::Mode mode, const Call* call) {
    use_backend(mode);
    const int batch = mode == rec::Mode::discard ? 256 : 16;
    const auto time_batch = [batch](void (*body)()) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i) body();
        return elapsed_ns(start);
    };
    double direct = 0, library = 0;
    bool direct_first = true;
    for (auto _ : state) {
        if (direct_first) {
            direct += time_batch(call->direct);
            library += time_batch(call->library);
        } else {
            library += time_batch(call->library);
            direct += time_batch(call->direct);
        }
        direct_first = !direct_first;
    }
    rec::set_mode(rec::Mode::record);
    const double calls = static_cast<double>(state.iterations()) * batch;
    state.counters["direct_ns"] = direct / calls;
    state.counters["library_ns"] = library / calls;
    state.counters["added_ns"] = (library - direct) / calls;
    state.counters["ratio"] = direct > 0 ? library / direct : 0.0;
}

void run_lock(benchmark::State& state) {
    for (auto _ : state) {
        platform::lock_enter();
        platform::lock_leave();
    }
}

void run_access(benchmark::State& state) {
    use_backend(rec::Mode::delay);
    for (auto _ : state) wr(WR6, 0);
    rec::set_mode(rec::Mode::record);
}

// Collects each benchmark's figures: the medians when repeated.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const std::string name = r.run_name.function_name;
            if (!median && (r.run_type != Run::RT_Iteration || figures_.count(name) != 0)) continue;
            Figures& f = figures_[name];
            f.time_ns = r.GetAdjustedRealTime();
            for (const auto& [key, counter] : r.counters) f.counters[key] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print() const {
        std::printf("\nWhat the library adds to a call's port accesses (ns per call, medians)\n");
        std::printf("%-16s %8s | %8s %8s %8s | %9s %9s %7s\n", "", "", "discard", "backend", "",
                    "delay", "backend", "");
        std::printf("%-16s %8s | %8s %8s %8s | %9s %9s %7s\n", "call", "accesses", "direct",
                    "library", "added", "direct", "library", "ratio");
        for (const Call& c : CALLS) {
            const Figures* d = find("discard/" + std::string(c.name));
            const Figures* l = find("delay/" + std::string(c.name));
            if (d == nullptr && l == nullptr) continue;
            std::printf("%-16s %8d |", c.name, c.accesses);
            if (d != nullptr) {
                std::printf(" %8.1f %8.1f %+8.1f |", d->counter("direct_ns"),
                            d->counter("library_ns"), d->counter("added_ns"));
            } else {
                std::printf(" %8s %8s %8s |", "-", "-", "-");
            }
            if (l != nullptr) {
                std::printf(" %9.1f %9.1f %7.4f\n", l->counter("direct_ns"),
                            l->counter("library_ns"), l->counter("ratio"));
            } else {
                std::printf(" %9s %9s %7s\n", "-", "-", "-");
            }
        }
        if (const Figures* f = find("lock round trip")) {
            std::printf("uncontended lock round trip: %.1f ns\n", f->time_ns);
        }
        if (const Figures* f = find("delay/one access")) {
            std::printf("one access of the delay backend: %.1f ns (busy wait set to %u ns)\n",
                        f->time_ns, calibrated_delay_ns());
        }
    }

private:
    struct Figures {
        double time_ns = 0;
        std::map<std::string, double> counters;
        double counter(const std::string& key) const {
            const auto it = counters.find(key);
            return it == counters.end() ? 0.0 : it->second;
        }
    };
    const Figures* find(const std::string& name) const {
        const auto it = figures_.find(name);
        return it == figures_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    // Five repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false;
    for (int i = 1; i < argc; ++i) {
        repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    }
    std::string reps = "--benchmark_repetitions=5";
    if (!repetitions) args.push_back(reps.data());
    int n = static_cast<int>(args.size());

    for (rec::Mode mode : {rec::Mode::discard, rec::Mode::delay}) {
        for (const Call& c : CALLS) {
            const std::string name = std::string(mode_name(mode)) + "/" + c.name;
            benchmark::RegisterBenchmark(name.c_str(), run_pair, mode, &c);
        }
    }
    benchmark::RegisterBenchmark("lock round trip", run_lock);
    benchmark::RegisterBenchmark("delay/one access", run_access);

    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    summary.print();
    return 0;
}
