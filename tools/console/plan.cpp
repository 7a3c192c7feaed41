/*
 * Works out from a function's parameter names which axes a call moves and how far. planned_travel
 * pairs each axis parameter with its distance through distance_of, and lets planned_arc replace
 * the straight distances when the call is an arc. Both need the positions from before the call,
 * because absolute targets are made relative to them.
 */
#include "plan.h"

#include <string>
#include <string_view>

#include "kmc2615const.h"

namespace kmc::console {
namespace {

int32_t as_i32(const Value& v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v.integer));
}

// The distance argument that belongs to an axis argument, or "".
std::string distance_of(std::string_view axis_param, const Function& f) {
    // The name returned need not exist in f, so callers check what index_of gives for it.
    if (axis_param == "axis") return f.index_of("pulses") >= 0 ? "pulses" : "target";
    if (axis_param == "trigger_axis") return "trigger_pulses";
    // 11 is the length of "action_axis", so action_axis2 leads to pulses2; below, axis2 leads to
    // end2 in the same way.
    if (axis_param.starts_with("action_axis")) return "pulses" + std::string(axis_param.substr(11));
    if (axis_param.starts_with("axis")) return "end" + std::string(axis_param.substr(4));
    return "";
}

bool is_axis_param(std::string_view p) {
    return p == "axis" || p == "trigger_axis" || p.starts_with("action_axis") ||
           (p.starts_with("axis") && p.size() == 5);
}

}  // namespace

bool takes_distance(const Function& f) {
    for (std::size_t i = 0; i < f.arity; ++i)
        if (is_axis_param(f.params[i]) && f.index_of(distance_of(f.params[i], f)) >= 0) return true;
    return false;
}

std::vector<PlannedAxis> planned_travel(const Function& f, const Value* args,
                                        const std::array<int32_t, 4>& before) {
    const bool absolute = f.name.find("absolute") != std::string_view::npos;
    std::vector<PlannedAxis> out;
    for (std::size_t i = 0; i < f.arity; ++i) {
        if (!is_axis_param(f.params[i])) continue;
        const int32_t axis = as_i32(args[i]);
        // An axis outside the range is left out, which also keeps the index into before valid.
        if (axis < KMC_AXIS_1 || axis > KMC_AXIS_COUNT) continue;
        PlannedAxis p{axis, -1};
        const int d = f.index_of(distance_of(f.params[i], f));
        if (d >= 0) {
            // 64 bits, because the way between two 32-bit positions can exceed 32 bits. From 500
            // to an absolute target of 200, v becomes -300 and the travel 300.
            int64_t v = as_i32(args[d]);
            if (absolute) v -= before[static_cast<std::size_t>(axis - 1)];
            p.travel = v < 0 ? -v : v;
        }
        out.push_back(p);
    }
    if (const auto arc = planned_arc(f, args, before); arc && out.size() == 2) {
        // out follows the parameter order, so t[0] reaches axis1 only while axis1 stands before
        // axis2 in the function table.
        const auto t = arc_travel(arc->cx, arc->cy, arc->ex, arc->ey, arc->clockwise);
        out[0].travel = t[0];
        out[1].travel = t[1];
    }
    return out;
}

std::optional<PlannedArc> planned_arc(const Function& f, const Value* args,
                                      const std::array<int32_t, 4>& before) {
    const int c1 = f.index_of("center1"), c2 = f.index_of("center2");
    const int a1 = f.index_of("axis1"), a2 = f.index_of("axis2");
    const int e1 = f.index_of("end1"), e2 = f.index_of("end2");
    if (c1 < 0 || c2 < 0 || a1 < 0 || a2 < 0 || e1 < 0 || e2 < 0) return std::nullopt;
    PlannedArc arc;
    arc.x_axis = as_i32(args[a1]);
    arc.y_axis = as_i32(args[a2]);
    if (arc.x_axis < 1 || arc.x_axis > 4 || arc.y_axis < 1 || arc.y_axis > 4) return std::nullopt;
    arc.x0 = before[static_cast<std::size_t>(arc.x_axis - 1)];
    arc.y0 = before[static_cast<std::size_t>(arc.y_axis - 1)];
    arc.cx = as_i32(args[c1]), arc.cy = as_i32(args[c2]);
    arc.ex = as_i32(args[e1]), arc.ey = as_i32(args[e2]);
    // Moves the origin to the start point: with a start of 100, an absolute centre of 250 becomes
    // 150.
    if (f.name.find("absolute") != std::string_view::npos) {
        arc.cx -= arc.x0, arc.cy -= arc.y0, arc.ex -= arc.x0, arc.ey -= arc.y0;
    }
    // Without a direction argument the name decides. The search is for "ccw", since "cw" is
    // contained in it and would match both directions.
    const int dir = f.index_of("arc_direction");
    arc.clockwise =
        dir >= 0 ? as_i32(args[dir]) == KMC_ARC_CW : f.name.find("ccw") == std::string_view::npos;
    return arc;
}

}  // namespace kmc::console
