// The libFuzzer entry point: every input is a program (program.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kmc::fuzz::run_input(data, size);
    return 0;
}
