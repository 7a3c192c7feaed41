// The card's command table: what each code of a command word does, for the
// card as a whole or for every axis the word names.
#pragma once

#include <cstdint>

#include "sim/card_state.h"

namespace kmc::sim {

// Carries out a command word other than the reset word; false when it
// changed nothing but the addressing and the data read registers. A code
// the table does not list does nothing.
bool command(CardState& card, uint16_t word, double t);

}  // namespace kmc::sim
