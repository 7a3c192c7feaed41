/*
 * Holds the fixed tables that tie the constants of the card and the simulator to their names,
 * axes, lamps and labels, and gives them out as spans or by a search for the exact name. The input
 * and output tables are ordered by bit number, which the compiler checks, so an entry's index and
 * its bit are the same. Nothing changes after compilation, so pointers and spans into the tables
 * stay valid for the whole run.
 */
#include "names.h"

#include <iterator>

#include "kmc2615const.h"
#include "kmc2615sim.h"

namespace kmc::panel {
namespace {

// Indexed by the value of Lamp, so the order must follow that enum; nothing here checks it. Moving
// one entry would put a wrong name on a lamp.
constexpr std::string_view LAMP_LABELS[LAMPS] = {"LMT+",  "LMT-",  "STOP0",  "STOP1",
                                                 "STOP2", "ALARM", "IN-POS", "TRIG",
                                                 "IN3",   "IN4",   "IN5",    "IN6"};

// Each constant's name, stringized where its value is taken, so that the
// two cannot drift apart.
#define KMC_IN(name, axis, lamp) \
    { #name, name, axis, Lamp::lamp }
// The position of each entry must equal its bit number. EMG belongs to no axis, hence axis 0, and
// its LmtPlus merely fills the field.
constexpr InputName INPUTS[] = {
    KMC_IN(KMC_IN_LMT_PLUS_1, 1, LmtPlus), KMC_IN(KMC_IN_LMT_MINUS_1, 1, LmtMinus),
    KMC_IN(KMC_IN_STOP0_1, 1, Stop0),      KMC_IN(KMC_IN_STOP1_1, 1, Stop1),
    KMC_IN(KMC_IN_STOP2_1, 1, Stop2),      KMC_IN(KMC_IN_TRIG_1, 1, Trig),
    KMC_IN(KMC_IN_LMT_PLUS_2, 2, LmtPlus), KMC_IN(KMC_IN_LMT_MINUS_2, 2, LmtMinus),
    KMC_IN(KMC_IN_STOP0_2, 2, Stop0),      KMC_IN(KMC_IN_STOP1_2, 2, Stop1),
    KMC_IN(KMC_IN_STOP2_2, 2, Stop2),      KMC_IN(KMC_IN_TRIG_2, 2, Trig),
    KMC_IN(KMC_IN_LMT_PLUS_3, 3, LmtPlus), KMC_IN(KMC_IN_LMT_MINUS_3, 3, LmtMinus),
    KMC_IN(KMC_IN_STOP0_3, 3, Stop0),      KMC_IN(KMC_IN_STOP1_3, 3, Stop1),
    KMC_IN(KMC_IN_STOP2_3, 3, Stop2),      KMC_IN(KMC_IN_TRIG_3, 3, Trig),
    KMC_IN(KMC_IN_LMT_PLUS_4, 4, LmtPlus), KMC_IN(KMC_IN_LMT_MINUS_4, 4, LmtMinus),
    KMC_IN(KMC_IN_STOP0_4, 4, Stop0),      KMC_IN(KMC_IN_STOP1_4, 4, Stop1),
    KMC_IN(KMC_IN_STOP2_4, 4, Stop2),      KMC_IN(KMC_IN_TRIG_4, 4, Trig),
    KMC_IN(KMC_IN_IN3_1, 1, In3),          KMC_IN(KMC_IN_IN6_1, 1, In6),
    KMC_IN(KMC_IN_IN3_2, 2, In3),          KMC_IN(KMC_IN_IN6_2, 2, In6),
    KMC_IN(KMC_IN_IN3_3, 3, In3),          KMC_IN(KMC_IN_IN6_3, 3, In6),
    KMC_IN(KMC_IN_IN3_4, 4, In3),          KMC_IN(KMC_IN_IN6_4, 4, In6),
    KMC_IN(KMC_IN_IN4_1, 1, In4),          KMC_IN(KMC_IN_IN5_1, 1, In5),
    KMC_IN(KMC_IN_EMG, 0, LmtPlus),
};
#undef KMC_IN

// The label is written by hand because it repeats between axes: "OUT0" stands for four outputs,
// which differ by axis and by full name.
#define KMC_OUT(name, label, axis) \
    { #name, label, name, axis }
// Ordered by bit and not by label: GEN3 comes after GEN14, at index 12, and OUT0 of axis 1 follows
// at 13.
constexpr OutputName OUTPUTS[] = {
    KMC_OUT(KMC_OUT_GEN0, "GEN0", 0),   KMC_OUT(KMC_OUT_GEN1, "GEN1", 0),
    KMC_OUT(KMC_OUT_GEN2, "GEN2", 0),   KMC_OUT(KMC_OUT_GEN4, "GEN4", 0),
    KMC_OUT(KMC_OUT_GEN5, "GEN5", 0),   KMC_OUT(KMC_OUT_GEN6, "GEN6", 0),
    KMC_OUT(KMC_OUT_GEN8, "GEN8", 0),   KMC_OUT(KMC_OUT_GEN9, "GEN9", 0),
    KMC_OUT(KMC_OUT_GEN10, "GEN10", 0), KMC_OUT(KMC_OUT_GEN12, "GEN12", 0),
    KMC_OUT(KMC_OUT_GEN13, "GEN13", 0), KMC_OUT(KMC_OUT_GEN14, "GEN14", 0),
    KMC_OUT(KMC_OUT_GEN3, "GEN3", 0),   KMC_OUT(KMC_OUT0_1, "OUT0", 1),
    KMC_OUT(KMC_OUT1_1, "OUT1", 1),     KMC_OUT(KMC_OUT2_1, "OUT2", 1),
    KMC_OUT(KMC_OUT3_1, "OUT3", 1),     KMC_OUT(KMC_OUT_GEN7, "GEN7", 0),
    KMC_OUT(KMC_OUT0_2, "OUT0", 2),     KMC_OUT(KMC_OUT1_2, "OUT1", 2),
    KMC_OUT(KMC_OUT2_2, "OUT2", 2),     KMC_OUT(KMC_OUT3_2, "OUT3", 2),
    KMC_OUT(KMC_OUT_GEN11, "GEN11", 0), KMC_OUT(KMC_OUT0_3, "OUT0", 3),
    KMC_OUT(KMC_OUT1_3, "OUT1", 3),     KMC_OUT(KMC_OUT2_3, "OUT2", 3),
    KMC_OUT(KMC_OUT3_3, "OUT3", 3),     KMC_OUT(KMC_OUT_GEN15, "GEN15", 0),
    KMC_OUT(KMC_OUT0_4, "OUT0", 4),     KMC_OUT(KMC_OUT1_4, "OUT1", 4),
    KMC_OUT(KMC_OUT2_4, "OUT2", 4),     KMC_OUT(KMC_OUT3_4, "OUT3", 4),
};
#undef KMC_OUT

#define KMC_SIM_IN(name, lamp) \
    { #name, name, false, Lamp::lamp }
// Found by name alone, so this table's order is free and stays outside the check below. EMG is
// written out because the macro sets per_card to false.
constexpr SimInputName SIM_INPUTS[] = {
    KMC_SIM_IN(KMCSIM_IN_LMT_PLUS, LmtPlus),
    KMC_SIM_IN(KMCSIM_IN_LMT_MINUS, LmtMinus),
    KMC_SIM_IN(KMCSIM_IN_STOP0, Stop0),
    KMC_SIM_IN(KMCSIM_IN_STOP1, Stop1),
    KMC_SIM_IN(KMCSIM_IN_STOP2, Stop2),
    KMC_SIM_IN(KMCSIM_IN_ALARM, Alarm),
    KMC_SIM_IN(KMCSIM_IN_INPOS, InPos),
    KMC_SIM_IN(KMCSIM_IN_TRIG, Trig),
    KMC_SIM_IN(KMCSIM_IN_IN3, In3),
    KMC_SIM_IN(KMCSIM_IN_IN4, In4),
    KMC_SIM_IN(KMCSIM_IN_IN5, In5),
    KMC_SIM_IN(KMCSIM_IN_IN6, In6),
    {"KMCSIM_IN_EMG", KMCSIM_IN_EMG, true, Lamp::LmtPlus},
};
#undef KMC_SIM_IN

// Runs in the compiler. Together with the count check below it proves that the output bits are 0
// to KMC_OUTPUT_COUNT - 1, which lets Panel::state_json use a bit as an index into
// CardReading::outputs.
constexpr bool numbered_in_order() {
    for (std::size_t i = 0; i < std::size(INPUTS); ++i)
        if (INPUTS[i].bit != static_cast<int>(i)) return false;
    for (std::size_t i = 0; i < std::size(OUTPUTS); ++i)
        if (OUTPUTS[i].bit != static_cast<int>(i)) return false;
    return true;
}
static_assert(std::size(INPUTS) == KMC_INPUT_COUNT && std::size(OUTPUTS) == KMC_OUTPUT_COUNT &&
              numbered_in_order());

}  // namespace

std::string_view lamp_label(Lamp l) {
    return LAMP_LABELS[static_cast<int>(l)];
}

std::span<const InputName> input_names() {
    return INPUTS;
}

std::span<const OutputName> output_names() {
    return OUTPUTS;
}

// The comparison respects case. The result points into the static table, so the caller must not
// free it, and must test for nullptr on an unknown name.
const OutputName* find_output(std::string_view name) {
    for (const OutputName& o : OUTPUTS)
        if (o.name == name) return &o;
    return nullptr;
}

std::span<const SimInputName> sim_input_names() {
    return SIM_INPUTS;
}

// Works as find_output does, nullptr for an unknown name included.
const SimInputName* find_sim_input(std::string_view name) {
    for (const SimInputName& s : SIM_INPUTS)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace kmc::panel
