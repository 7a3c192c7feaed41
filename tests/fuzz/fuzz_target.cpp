// The libFuzzer entry point: every input is a program (program.h);
// KMC_FUZZ_ENTRY names the target's.
#include <cstddef>
#include <cstdint>

#include "fuzz/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kmc::fuzz::KMC_FUZZ_ENTRY(data, size);
    return 0;
}
