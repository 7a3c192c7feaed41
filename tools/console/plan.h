// What a call that starts a motion tells about it: the axes it names and
// the pulses each will output, read from the arguments by their names in
// the function table. `wait` draws its progress bar from this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// The angle in radians an arc from the origin around (cx, cy) sweeps
// towards (ex, ey): in (0, 2 pi], 2 pi for an end at the origin.
double arc_sweep(double cx, double cy, double ex, double ey, bool clockwise);

// The pulses of x and y along `sweep` radians (>= 0) of a circle of radius
// r from the angle a0, clockwise or not.
std::array<int64_t, 2> arc_pulses(double r, double a0, double sweep, bool clockwise);

// An arc that a call starts: its two axes (1..4), the start point, the
// centre and the end relative to the start, and its direction.
struct PlannedArc {
    int x_axis = 0, y_axis = 0;
    int32_t x0 = 0, y0 = 0;
    double cx = 0, cy = 0, ex = 0, ey = 0;
    bool clockwise = true;
};
std::optional<PlannedArc> planned_arc(const Function& f, const Value* args,
                                      const std::array<int32_t, 4>& before);

}  // namespace kmc::console
