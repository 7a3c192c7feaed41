// `plot FILE.svg`: XY paths of pairs of axes and the speed-time curve of
// every axis that moved, drawn from a motion record.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "recorder.h"

namespace kmc::console {

struct PlotSummary {
    int moving_axes = 0;
    int xy_paths = 0;
    double start = 0.0, end = 0.0;  // virtual seconds
};

// The XY pairs to draw: the pairs named (x axis, y axis), or, when none is,
// every pair of axes of a card that both moved, and an axis that moved
// alone with its neighbour (1 with 2, 3 with 4).
struct PlotOptions {
    std::vector<std::pair<int, int>> xy;
};

// The SVG document for `series`.
std::string plot_svg(const Series& series, const PlotOptions& options, PlotSummary& summary);

// The points of a polyline that draw it within `tolerance` of every point
// (the distance to the drawn segment, not to its line), first and last,
// and every point where either coordinate turns back, so that no reversal
// is smoothed away. Indices in order.
std::vector<std::size_t> simplify(const std::vector<std::pair<double, double>>& points,
                                  double tolerance);

// True when the axis's position or speed changed in the record.
bool axis_moved(const Series& series, int card, int axis);

}  // namespace kmc::console
