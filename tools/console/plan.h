// What a call that starts a motion tells about it: the axes it names and
// the pulses each will output, read from the arguments by their names in
// the function table. `wait` draws its progress bar from this.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "functions.h"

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

// The pulses axes x and y output along an arc from the origin around
// (cx, cy) towards (ex, ey), clockwise or not; an end at the origin is a
// full circle.
std::array<int64_t, 2> arc_travel(double cx, double cy, double ex, double ey, bool clockwise);

}  // namespace kmc::console
