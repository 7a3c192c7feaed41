// `plot FILE.svg`: the XY path of axes 1 and 2 and the speed-time curve of
// every axis that moved, drawn from a motion record.
#pragma once

#include <string>

#include "recorder.h"

namespace kmc::console {

struct PlotSummary {
    int moving_axes = 0;
    double start = 0.0, end = 0.0;  // virtual seconds
};

// The SVG document for `series`.
std::string plot_svg(const Series& series, PlotSummary& summary);

// True when the axis's position or speed changed in the record.
bool axis_moved(const Series& series, int card, int axis);

}  // namespace kmc::console
