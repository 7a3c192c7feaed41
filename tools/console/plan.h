// What a call that starts a motion tells about it: the axes it names and
// the pulses each will output, read from the arguments by their names in
// the function table: the move the console tells the watch.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "functions.h"
#include "watch.h"

namespace kmc::console {

struct PlannedAxis {
    int axis = 0;
    int64_t travel = -1;  // pulses to output; -1 when the arguments do not tell
};

// True when `f` takes a distance or a target for some axis.
bool takes_distance(const Function& f);

// The axes that `f` names with the pulses each will travel, given the
// command positions of axes 1..4 before the call. A distance argument
// belongs to the axis argument of the same suffix: `pulses` and `target`
// to `axis`, `endN` to `axisN`, `pulsesN` to `action_axisN`,
// `trigger_pulses` to `trigger_axis`. In an `absolute` function the values
// are targets; an arc's travel follows from its centre and end point.
std::vector<PlannedAxis> planned_travel(const Function& f, const Value* args,
                                        const std::array<int32_t, 4>& before);

// The arcs, their travel and sweep, are the motion watch's.
using watch::arc_pulses;
using watch::arc_sweep;
using watch::arc_travel;
using watch::PlannedArc;

// The arc that a call starts, from the start point before it: its two
// axes, the centre and the end relative to the start, its direction.
std::optional<PlannedArc> planned_arc(const Function& f, const Value* args,
                                      const std::array<int32_t, 4>& before);

}  // namespace kmc::console
