// Programs over the library's 108 exported functions and the simulated
// card's interface, decoded from a fuzzer's input, run on the simulated card
// with oracles that go beyond "no crash". See program.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kmc::fuzz {

// Decodes and runs one program three times (twice as given, once with every
// clock advance split in two) and checks the oracles; a failed oracle
// prints what failed and aborts, which the fuzzer reports as a crash.
void run_input(const uint8_t* data, size_t size);

// Decodes and runs one program of calls from several threads at once
// (threads.cpp) and checks its oracles, failing as run_input does.
void run_threads_input(const uint8_t* data, size_t size);

// Whether the library reads, for every axis of its card `card`, the command
// and actual positions that simulated card `sim_card` holds; prints each
// axis that differs.
bool library_reads_card_positions(int32_t card, int sim_card);

}  // namespace kmc::fuzz
