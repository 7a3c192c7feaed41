// The second half of kmc2615_initial, after the scan: commits a card table
// and resets every card in it. A seam of its own so that the fuzzing
// harness can set up cards the way the library does without the 65,536
// configuration reads of a scan.
#pragma once

#include <cstdint>

namespace kmc {

// Puts `count` (0..16) cards at these base ports into the tables and
// resets them, all under card_lock; returns count. Every base has been
// checked by the scan (within the port space, its window usable).
int32_t install_cards(const uint32_t* bases, int32_t count);

}  // namespace kmc
