// Simulated motion from several threads at once: each thread drives its own
// axis through the library on the real clock while another sets inputs and
// reads the axes through the simulator's interface. Every drive ends where
// it should.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kmc2615.h"
#include "kmc2615sim.h"

namespace {

TEST(SimCardConcurrency, AxesDrivenFromSeveralThreadsEndWhereTheyShould) {
    ASSERT_EQ(kmcsim_reset(), 0);
    ASSERT_EQ(kmcsim_add_card(1, 0, 0, 0x0000E001), 0);
    ASSERT_EQ(kmc2615_initial(), 1);
    ASSERT_EQ(kmcsim_use_real_clock(1000.0), 0);  // a 0.1 s drive takes 0.1 ms

    constexpr int MOVES = 20;
    std::atomic<bool> running{true};
    std::thread sim([&] {
        for (int i = 0; running.load(); ++i) {
            kmcsim_set_input(0, 1 + i % 4, KMCSIM_IN_IN3, i % 2);
            kmcsim_axis a{};
            kmcsim_get_axis(0, 1 + i % 4, &a);
        }
    });
    std::vector<std::thread> drivers;
    std::atomic<int> stuck{0};
    for (int32_t axis = 1; axis <= 4; ++axis) {
        drivers.emplace_back([axis, &stuck] {
            set_startv(0, axis, 500);
            set_speed(0, axis, 8000);
            set_acc(0, axis, 500 * axis);
            set_ad_mode(0, axis, axis % 2);
            for (int m = 0; m < MOVES; ++m) {
                pmove(0, axis, (m % 2 == 0 ? 1 : -1) * 300 * axis);
                const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                int32_t status = 1;
                while (status != 0 && std::chrono::steady_clock::now() < give_up) {
                    get_status(0, axis, &status);
                }
                if (status != 0) ++stuck;
            }
        });
    }
    for (auto& t : drivers) t.join();
    running = false;
    sim.join();
    EXPECT_EQ(stuck.load(), 0);
    for (int32_t axis = 1; axis <= 4; ++axis) {
        int32_t pos = -1;
        int32_t stop = -1;
        ASSERT_EQ(get_command_pos(0, axis, &pos), 0);
        ASSERT_EQ(get_stopdata(0, axis, &stop), 0);
        EXPECT_EQ(pos, 0) << "axis " << axis;
        EXPECT_EQ(stop, 0) << "axis " << axis;
    }
    ASSERT_EQ(kmcsim_use_manual_clock(), 0);
}

}  // namespace
