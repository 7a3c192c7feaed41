// The names the panel shows and its API takes: the card's numbered inputs
// and outputs and the simulated card's inputs, each by the name of its
// constant in kmc2615const.h or kmc2615sim.h ("KMC_OUT0_1"), with the short
// label the page shows ("OUT0").
#pragma once

#include <span>
#include <string_view>

namespace kmc::panel {

constexpr int AXES = 4;

// An axis input of the lamps, in the order the page shows them.
enum class Lamp : int {
    LmtPlus,
    LmtMinus,
    Stop0,
    Stop1,
    Stop2,
    Alarm,
    InPos,
    Trig,
    In3,
    In4,
    In5,
    In6,
};
constexpr int LAMPS = 12;
// "LMT+", "STOP0", "IN-POS".
std::string_view lamp_label(Lamp l);

// A read_bit input: its number, its axis (0 for EMG) and lamp.
struct InputName {
    std::string_view name;  // "KMC_IN_LMT_PLUS_1"
    int bit;
    int axis;
    Lamp lamp;  // unused for EMG
};
std::span<const InputName> input_names();

// A write_bit output: its number and, for an axis's output line, the axis.
struct OutputName {
    std::string_view name;   // "KMC_OUT0_1"
    std::string_view label;  // "OUT0", "GEN3"
    int bit;
    int axis;  // 0 for the general output register
};
std::span<const OutputName> output_names();
const OutputName* find_output(std::string_view name);

// A kmcsim_set_input input.
struct SimInputName {
    std::string_view name;  // "KMCSIM_IN_LMT_PLUS"
    int input;
    bool per_card;  // EMG: one input for the whole card
    Lamp lamp;      // the lamp it drives (unused for EMG)
};
std::span<const SimInputName> sim_input_names();
const SimInputName* find_sim_input(std::string_view name);

}  // namespace kmc::panel
