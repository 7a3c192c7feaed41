// Calls a function with the given 32-bit words as its stack arguments
// (words[0] at the lowest address, as the first argument) and returns how
// many bytes of them the function removed: 4 per word for stdcall, 0 for
// cdecl. A prototype that does not match the export shows here, while
// ordinary compiled code hides it by restoring ESP from its frame.
#pragma once

#include <cstdint>

extern "C" uint32_t measured_call(const void* function, const uint32_t* words, uint32_t count,
                                  uint32_t* eax);
