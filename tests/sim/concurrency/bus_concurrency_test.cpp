// The bus from several threads at once: the library's calls, direct port
// accesses, the clock and the record. Every access is recorded exactly once
// and each thread's own accesses keep their order.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

// Four writers of 20000 writes each make 80000 records, and since 20000 is below 65536 the 16-bit
// value numbers a writer's accesses without wrapping.
constexpr int WRITERS = 4;
constexpr uint32_t WRITES = 20000;

TEST(SimBusConcurrency, AccessesFromManyThreadsAreRecordedOnceInOrder) {
    ASSERT_EQ(kmcsim_reset(), 0);
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    ASSERT_EQ(kmcsim_trace_enable(1), 0);

    std::atomic<bool> writing{true};
    // Needs no lock: only the reader touches it until the join, and only the main thread
    // afterwards.
    std::vector<kmcsim_access> drained;
    std::thread reader([&] {
        kmcsim_access chunk[256];
        while (writing.load()) {
            const int n = kmcsim_trace_read(chunk, 256);
            drained.insert(drained.end(), chunk, chunk + n);
            double t = 0;
            kmcsim_time(&t);
            kmcsim_advance(1e-6);
            int32_t wr4 = 0;
            int32_t bits = 0;
            // None of these calls may leave a record of its own, or the total checked below would
            // be off.
            kmcsim_get_outputs(0, &wr4, &bits);
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        writers.emplace_back([w] {
            // Each writer has its own register of the window.
            const auto port = static_cast<uint16_t>(0xE002 + 2 * w);
            for (uint32_t i = 0; i < WRITES; ++i) SetPortVal(port, i & 0xFFFF, 2);
        });
    }
    // Writers are joined before the flag drops, so the reader keeps draining and moving the clock
    // during every write.
    for (auto& t : writers) t.join();
    writing = false;
    reader.join();
    // Picks up what was recorded after the reader's last pass.
    for (;;) {
        kmcsim_access chunk[256];
        const int n = kmcsim_trace_read(chunk, 256);
        if (n == 0) break;
        drained.insert(drained.end(), chunk, chunk + n);
    }

    ASSERT_EQ(drained.size(), size_t{WRITERS} * WRITES);
    EXPECT_EQ(kmcsim_trace_dropped(), 0);
    // The next value due from each writer. Writers may interleave freely, but a lost, repeated or
    // swapped record breaks its own sequence.
    uint32_t next[WRITERS] = {};
    double last_time = 0;
    for (const kmcsim_access& a : drained) {
        // The port tells the writer: 0xE006 gives 2.
        const int w = (a.port - 0xE002) / 2;
        ASSERT_TRUE(w >= 0 && w < WRITERS);
        ASSERT_EQ(a.value, next[w]++ & 0xFFFF);
        ASSERT_GE(a.time, last_time);  // virtual time never goes back
        last_time = a.time;
    }
}

TEST(SimBusConcurrency, LibraryCallsAndBusResetsDoNotRace) {
    ASSERT_EQ(kmcsim_reset(), 0);
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    ASSERT_EQ(kmc2615_initial(), 1);
    std::atomic<bool> running{true};
    std::thread sim([&] {
        for (int i = 0; running.load(); ++i) {
            // The result is ignored, as the slot numbers repeat after 32 passes.
            kmcsim_add_card(2, i % 32, 0, 0xD001);
            kmcsim_use_real_clock(1.0 + i % 3);
            kmcsim_use_manual_clock();
        }
    });
    // No ASSERT in this loop: returning with the thread unjoined would terminate the program.
    for (int i = 0; i < 20000; ++i) {
        int32_t version = 0;
        get_lib_vision(&version);
        uint32_t value = 0;
        GetPortVal(0xE000, &value, 2);
        SetPortVal(0xE008, static_cast<uint32_t>(i), 2);
    }
    running = false;
    sim.join();
    int32_t wr4 = 0;
    int32_t bits = 0;
    ASSERT_EQ(kmcsim_get_outputs(0, &wr4, &bits), 0);
    // The last write to 0xE008 must survive all the card additions and clock switches.
    EXPECT_EQ(wr4, 19999);
}

}  // namespace
