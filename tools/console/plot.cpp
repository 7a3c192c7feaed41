/*
 * Turns a motion record into one SVG document held in a string: command-position paths of axis
 * pairs on top, speed against time below. plot_svg finds the axes that moved, picks the pairs, and
 * only then fixes the Layout, because the page height depends on the number of panels. Each panel
 * scans the samples for its range, widens it, builds two Scales and appends to the shared Svg
 * buffer, so the order of calls is the order of elements in the document. Curves are thinned by
 * simplify, which returns indices instead of points, so a curve can be measured in one unit and
 * drawn in another.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "text.h"

namespace kmc::console {
namespace {

// Indexed by axis number minus 1. Cards share these colours; speed_panel dashes the curves of
// cards after the first.
constexpr const char* AXIS_COLOURS[AXES] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd"};

// The format must hold exactly one conversion for a double. Output beyond 63 characters is cut
// off.
std::string format(const char* fmt, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// Pixel coordinates: 123.456 becomes 123.5, which moves a point by at most about 0.05 pixel in
// each direction.
std::string num(double v) {
    return format("%.1f", v);
}

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double tick_step(double span, int count) {
    // Written as a negation so that NaN is caught along with zero and negative spans, none of
    // which has a usable logarithm here.
    if (!(span > 0)) return 1.0;
    const double raw = span / count;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    // For a span of 110 and a count of 6, raw is 18.3, p is 10 and f is 1.83, so the step is 20. A
    // fraction of 7.5 or more moves up to the next power of ten.
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}

std::string label(double v) {
    if (std::fabs(v) < 1e-9) return "0";
    // Very large and very small values get three significant digits, so 1500000 reads 1.5e+06 and
    // fits beside the frame.
    if (std::fabs(v) >= 1e6 || std::fabs(v) < 1e-3) return format("%.3g", v);
    // Ticks are computed as k times a step, so 3 * 0.1 carries binary noise; after rounding it
    // prints as 0.3, and 20 prints without decimals.
    return format("%.10g", std::round(v * 1e6) / 1e6);
}

// A linear map from a value range onto a pixel range.
struct Scale {
    // v0 lands on p0 and v1 on p1. The pixel range may run backwards: the vertical scales put the
    // larger pixel in p0, because y grows downwards in SVG.
    double v0, v1, p0, p1;
    double operator()(double v) const {
        // A range of zero width maps to the middle of the pixels instead of dividing by zero.
        return v1 == v0 ? (p0 + p1) / 2 : p0 + (v - v0) * (p1 - p0) / (v1 - v0);
    }
};

// Widens [lo, hi] so that a flat or empty range still has room.
void pad(double& lo, double& hi) {
    // A flat range at 5000 becomes 4500 to 5500, and one at 0 becomes -1 to 1, since the margin is
    // at least 1.
    if (!(hi > lo)) {
        const double m = std::max(1.0, std::fabs(lo) * 0.1);
        lo -= m;
        hi += m;
        return;
    }
    // Five percent on either side: 0 to 100 becomes -5 to 105.
    const double m = (hi - lo) * 0.05;
    lo -= m;
    hi += m;
}

// Collects the document in call order. Strings and attributes go in as they stand, without
// escaping, so callers must pass text that is already valid in XML.
class Svg {
public:
    void add(std::string_view s) { out_ += s; }
    void text(double x, double y, std::string_view s, std::string_view cls) {
        out_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" class=\"" + std::string(cls) +
                "\">" + std::string(s) + "</text>\n";
    }
    void line(double x0, double y0, double x1, double y1, std::string_view attrs) {
        out_ += "<line x1=\"" + num(x0) + "\" y1=\"" + num(y0) + "\" x2=\"" + num(x1) + "\" y2=\"" +
                num(y1) + "\" " + std::string(attrs) + "/>\n";
    }
    // A polyline as one path through the points of `keep`.
    void path(const std::vector<std::pair<double, double>>& pts,
              const std::vector<std::size_t>& keep, std::string_view attrs) {
        std::string d;
        for (const std::size_t i : keep) {
            // The text is empty only before the first point, which gets the move command; (1,2)
            // and (3,4) give M1.0 2.0 L3.0 4.0.
            d += d.empty() ? "M" : " L";
            d += num(pts[i].first);
            d += ' ';
            d += num(pts[i].second);
        }
        out_ += "<path " + std::string(attrs) + " d=\"" + d + "\"/>\n";
    }

    // A frame with ticks and labels on both scales.
    void frame(const Scale& x, const Scale& y, std::string_view x_title, std::string_view y_title) {
        // Relies on y.p0 being the bottom edge and y.p1 the top; the other way round, the height
        // would be negative.
        out_ += "<rect x=\"" + num(x.p0) + "\" y=\"" + num(y.p1) + "\" width=\"" +
                num(x.p1 - x.p0) + "\" height=\"" + num(y.p0 - y.p1) + "\" class=\"frame\"/>\n";
        const double xs = tick_step(x.v1 - x.v0, 6);
        // Starts at the first multiple of the step inside the range and counts in whole k, so
        // rounding errors do not add up. From -5 to 105 the step is 20 and the ticks are 0, 20,
        // 40, 60, 80 and 100.
        for (long k = std::lround(std::ceil(x.v0 / xs)); static_cast<double>(k) * xs <= x.v1; ++k) {
            const double v = static_cast<double>(k) * xs;
            line(x(v), y.p0, x(v), y.p1, "class=\"grid\"");
            text(x(v), y.p0 + 16, label(v), "tick middle");
        }
        const double ys = tick_step(y.v1 - y.v0, 6);
        for (long k = std::lround(std::ceil(y.v0 / ys)); static_cast<double>(k) * ys <= y.v1; ++k) {
            const double v = static_cast<double>(k) * ys;
            line(x.p0, y(v), x.p1, y(v), "class=\"grid\"");
            // The label ends 6 pixels left of the frame; the 4 extra pixels lower its baseline so
            // that the digits sit about level with the grid line.
            text(x.p0 - 6, y(v) + 4, label(v), "tick end");
        }
        text((x.p0 + x.p1) / 2, y.p0 + 34, x_title, "title middle");
        // Moving the origin before rotating turns the title about its own centre; rotating first
        // would swing it around the page's corner.
        out_ += "<text transform=\"translate(" + num(x.p0 - 62) + " " + num((y.p0 + y.p1) / 2) +
                ") rotate(-90)\" class=\"title middle\">" + std::string(y_title) + "</text>\n";
    }
    // A reference to the buffer itself, which lets plot_svg move the finished document out.
    std::string& str() { return out_; }

private:
    std::string out_;
};

// The card is named only when there are several. Cards count from 0 and axes from 1.
std::string axis_name(int cards, int card, int axis) {
    std::string name = cards > 1 ? "card " + std::to_string(card) + " axis " : "axis ";
    name += std::to_string(axis);
    return name;
}

// Distance from p to the segment a-b.
double segment_distance(std::pair<double, double> p, std::pair<double, double> a,
                        std::pair<double, double> b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    // When a and b coincide, t stays 0 and the result is the distance to a.
    double t = 0;
    if (len2 > 0) {
        t = ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2;
        // Keeps the nearest point on the segment. For p (12,0) and the segment (0,0) to (10,0), t
        // is 1.2 and becomes 1, so the distance is 2; the endless line would give 0 and hide the
        // overshoot.
        t = std::clamp(t, 0.0, 1.0);
    }
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

struct XyPanel {
    int card, x, y;
};

// The pairs of axes to draw for each card.
std::vector<XyPanel> xy_panels(const Series& s, const PlotOptions& options) {
    std::vector<XyPanel> panels;
    for (int c = 0; c < s.cards; ++c) {
        // Axes count from 1, so element 0 stays unused.
        bool moved[AXES + 1] = {};
        int count = 0;
        // The inner assignment records the flag while the sum counts the axes that moved.
        for (int a = 1; a <= AXES; ++a) count += (moved[a] = axis_moved(s, c, a)) ? 1 : 0;
        if (count == 0) continue;
        if (!options.xy.empty()) {
            // Named pairs keep the order given, x first, and need only one of the two axes to have
            // moved. The axis numbers index moved directly, so they must lie in 1 to AXES, as
            // plot_args checks.
            for (const auto& [x, y] : options.xy)
                if (moved[x] || moved[y]) panels.push_back({c, x, y});
            continue;
        }
        bool paired[AXES + 1] = {};
        for (int x = 1; x <= AXES; ++x) {
            for (int y = x + 1; y <= AXES; ++y) {
                if (!moved[x] || !moved[y]) continue;
                panels.push_back({c, x, y});
                paired[x] = paired[y] = true;
            }
        }
        for (int a = 1; a <= AXES; ++a) {
            // Any two axes that moved are already paired, so only an axis that moved alone on its
            // card gets here. Axis 4 alone takes partner 3 and is drawn as 3 against 4, lower
            // number horizontal.
            if (!moved[a] || paired[a]) continue;
            const int partner = a % 2 == 1 ? a + 1 : a - 1;
            panels.push_back({c, std::min(a, partner), std::max(a, partner)});
        }
    }
    return panels;
}

}  // namespace

std::vector<std::size_t> simplify(const std::vector<std::pair<double, double>>& pts,
                                  double tolerance) {
    const std::size_t n = pts.size();
    std::vector<bool> keep(n, false);
    // Must come before front() and back(), which need at least one element.
    if (n == 0) return {};
    keep.front() = keep.back() = true;
    // Where a coordinate turns back: the first and the last point at the
    // turning value.
    for (const bool first : {true, false}) {
        auto at = [&](std::size_t i) { return first ? pts[i].first : pts[i].second; };
        int direction = 0;
        std::size_t reached = 0;  // where the current value was first reached
        for (std::size_t i = 1; i < n; ++i) {
            const double d = at(i) - at(i - 1);
            if (d == 0) continue;
            const int now = d > 0 ? 1 : -1;
            // For the values 0, 5, 5, 3 the turn shows at the last one: reached is index 1 and i -
            // 1 is index 2, so both ends of the flat top are kept.
            if (direction != 0 && now != direction) keep[reached] = keep[i - 1] = true;
            direction = now;
            reached = i;
        }
    }
    // Between the points kept so far, the farthest point from the segment
    // until every point is within the tolerance (Douglas-Peucker).
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // Walks from one kept point to the next and queues only the spans with something between their
    // ends.
    for (std::size_t a = 0, b = 1; b < n; ++b) {
        if (!keep[b]) continue;
        if (b - a > 1) spans.emplace_back(a, b);
        a = b;
    }
    // The work list takes the place of recursion, so a long record that splits deeply does not use
    // up the call stack.
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        double worst = 0;
        std::size_t far = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = segment_distance(pts[i], pts[a], pts[b]);
            if (d > worst) worst = d, far = i;
        }
        // Past this test far lies strictly between a and b, so both halves are shorter and the
        // loop ends. That holds only for a tolerance of zero or more; with a negative one, a
        // straight span would be queued again without end.
        if (worst <= tolerance) continue;
        keep[far] = true;
        if (far - a > 1) spans.emplace_back(a, far);
        if (b - far > 1) spans.emplace_back(far, b);
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(i);
    return out;
}

// Compares the command position with the first sample; the actual position is not consulted. A
// move that returns to its start still counts through the samples taken on the way. An empty
// record gives false without touching sample 0.
bool axis_moved(const Series& s, int card, int axis) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const AxisState& a = s.state(i, card, axis);
        if (a.speed != 0.0 || a.driving || a.command_pos != s.state(0, card, axis).command_pos)
            return true;
    }
    return false;
}

namespace {

// Pixels. LEFT has to hold the tick labels and the upright title, which frame places 62 pixels
// left of the frame.
constexpr double W = 960, LEFT = 110, RIGHT = 40, XY_TOP = 60, SPEED_H = 280;
// The drawn XY path is within this many pulses of every sample.
constexpr double PULSE_TOLERANCE = 0.25;
// And the speed curves within this many pixels.
constexpr double PIXEL_TOLERANCE = 0.2;

struct Curve {
    int card, axis;
};

// Where the panels go: one XY panel of 440 pixels, or two a row of 340,
// then the speeds.
struct Layout {
    // Members are initialised in the order declared here, and each uses earlier ones, so the order
    // matters. Three panels give size 340, row_h 430, two rows, speed_top 920 and height 1260.
    bool one;
    double size, row_h, speed_top, height;
    explicit Layout(std::size_t panels)
        : one(panels == 1),
          size(one ? 440 : 340),
          row_h(size + 90),
          speed_top(XY_TOP + row_h * static_cast<double>(one ? 1 : (panels + 1) / 2)),
          height(speed_top + SPEED_H + 60) {}
};

void begin_document(Svg& svg, const Layout& l, const PlotSummary& summary, std::size_t samples) {
    svg.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // The viewBox equals the width and height, so one drawing unit is one pixel at natural size.
    svg.add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(W) + "\" height=\"" +
            num(l.height) + "\" viewBox=\"0 0 " + num(W) + " " + num(l.height) + "\">\n");
    svg.add(
        "<style>\n"
        "text { font-family: sans-serif; font-size: 12px; fill: #222; }\n"
        ".heading { font-size: 16px; font-weight: bold; }\n"
        ".title { font-size: 13px; }\n"
        ".middle { text-anchor: middle; } .end { text-anchor: end; }\n"
        ".frame { fill: none; stroke: #444; }\n"
        ".grid { stroke: #ddd; stroke-width: 1; }\n"
        "path { fill: none; stroke-width: 1.5; stroke-linejoin: round; }\n"
        "</style>\n");
    svg.add("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n");
    // A single sample also counts as nothing recorded, as it spans no time.
    const std::string span = summary.start == summary.end && samples < 2
                                 ? "nothing recorded"
                                 : "t = " + format("%.3f", summary.start) + " s to " +
                                       format("%.3f", summary.end) + " s";
    svg.text(LEFT, 30, "KMC2615 motion, " + span, "heading");
}

// The XY path of a pair, in pulses of the command positions; `said` is
// drawn instead when nothing moved.
void xy_panel(Svg& svg, const Series& s, const Layout& l, std::size_t k, const XyPanel& p,
              const std::string& said) {
    std::vector<std::pair<double, double>> data;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double x = s.state(i, p.card, p.x).command_pos;
        const double y = s.state(i, p.card, p.y).command_pos;
        // The range starts from the first sample, not from 0, so a small move far from zero still
        // fills the panel.
        if (i == 0) x0 = x1 = x, y0 = y1 = y;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
        data.emplace_back(x, y);
    }
    pad(x0, x1);
    pad(y0, y1);
    // One scale for both directions, so a circle stays round.
    const double span_v = std::max(x1 - x0, y1 - y0);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // A single panel is centred, with its left edge at 295. Otherwise the columns start at 110 and
    // 570, leaving 120 pixels between frames for the second one's labels.
    const double left = l.one ? LEFT + (W - LEFT - RIGHT - l.size) / 2
                              : LEFT + static_cast<double>(k % 2) * (l.size + 120);
    const std::size_t row = k / 2;
    const double top = XY_TOP + l.row_h * static_cast<double>(row);
    const Scale sx{cx - span_v / 2, cx + span_v / 2, left, left + l.size};
    const Scale sy{cy - span_v / 2, cy + span_v / 2, top + l.size, top};
    svg.frame(sx, sy, axis_name(s.cards, p.card, p.x) + " command position (pulses)",
              axis_name(s.cards, p.card, p.y) + " command position (pulses)");
    // The frame stays, but no path element or end marks are written.
    if (!said.empty()) {
        svg.text((sx.p0 + sx.p1) / 2, (sy.p0 + sy.p1) / 2, said, "title middle");
        return;
    }
    std::vector<std::pair<double, double>> pts;
    pts.reserve(data.size());
    for (const auto& [x, y] : data) pts.emplace_back(sx(x), sy(y));
    // Thinned in pulses, drawn in pixels: the indices from data fit pts because both hold one
    // point per sample in the same order.
    svg.path(pts, simplify(data, PULSE_TOLERANCE),
             "class=\"xy\" data-card=\"" + std::to_string(p.card) + "\" data-x=\"" +
                 std::to_string(p.x) + "\" data-y=\"" + std::to_string(p.y) + "\" stroke=\"#333\"");
    // Where the path starts (open) and ends (filled).
    if (!pts.empty()) {
        svg.add("<circle cx=\"" + num(pts.front().first) + "\" cy=\"" + num(pts.front().second) +
                "\" r=\"4\" fill=\"white\" stroke=\"#333\"/>\n");
        // Smaller than the start mark and drawn after it, so a closed path shows a dot inside a
        // ring.
        svg.add("<circle cx=\"" + num(pts.back().first) + "\" cy=\"" + num(pts.back().second) +
                "\" r=\"3\" fill=\"#333\"/>\n");
    }
}

// Speed over time of every axis that moved.
void speed_panel(Svg& svg, const Series& s, const Layout& l, const PlotSummary& summary,
                 const std::vector<Curve>& moving) {
    // Starting from 0 keeps the zero line in the range even when the speeds all have one sign.
    double v0 = 0, v1 = 0;
    for (const Curve& m : moving) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            v0 = std::min(v0, s.state(i, m.card, m.axis).speed);
            v1 = std::max(v1, s.state(i, m.card, m.axis).speed);
        }
    }
    pad(v0, v1);
    double t0 = summary.start, t1 = summary.end;
    // An empty record or a single sample gets a one-second axis, so that the time scale has a
    // width.
    if (!(t1 > t0)) t1 = t0 + 1;
    const Scale st{t0, t1, LEFT, W - RIGHT};
    const Scale sv{v0, v1, l.speed_top + SPEED_H, l.speed_top};
    svg.frame(st, sv, "virtual time (s)", "speed (pulses/s)");
    if (moving.empty())
        svg.text((st.p0 + st.p1) / 2, (sv.p0 + sv.p1) / 2, "no axis moved", "title middle");
    double legend_x = LEFT;
    for (const Curve& m : moving) {
        std::vector<std::pair<double, double>> pts;
        for (std::size_t i = 0; i < s.size(); ++i)
            pts.emplace_back(st(s.times[i]), sv(s.state(i, m.card, m.axis).speed));
        const std::string colour = AXIS_COLOURS[m.axis - 1];
        // Thinned after mapping, unlike the XY path: seconds and pulses per second share no unit,
        // so a distance makes sense only in pixels.
        svg.path(pts, simplify(pts, PIXEL_TOLERANCE),
                 "class=\"speed\" data-card=\"" + std::to_string(m.card) + "\" data-axis=\"" +
                     std::to_string(m.axis) + "\" stroke=\"" + colour + "\"" +
                     (m.card > 0 ? " stroke-dasharray=\"6 3\"" : ""));
        svg.line(legend_x, l.speed_top - 14, legend_x + 24, l.speed_top - 14,
                 "stroke=\"" + colour + "\" stroke-width=\"3\"");
        const std::string name = axis_name(s.cards, m.card, m.axis);
        svg.text(legend_x + 30, l.speed_top - 10, name, "tick");
        // The text width is estimated at 7 pixels a character; "axis 1" moves the next entry 102
        // pixels to the right.
        legend_x += 60 + 7.0 * static_cast<double>(name.size());
    }
}

}  // namespace

std::string plot_svg(const Series& s, const PlotOptions& options, PlotSummary& summary) {
    // Clears whatever the caller passed in, so an empty record reports zeros.
    summary = PlotSummary{};
    if (s.size() > 0) {
        summary.start = s.times.front();
        summary.end = s.times.back();
    }
    std::vector<Curve> moving;
    for (int c = 0; c < s.cards; ++c) {
        for (int a = 1; a <= AXES; ++a)
            if (axis_moved(s, c, a)) moving.push_back({c, a});
    }
    summary.moving_axes = static_cast<int>(moving.size());
    std::vector<XyPanel> panels = xy_panels(s, options);
    // Counted before the placeholder panel is added, so the summary reports no path when there is
    // none.
    summary.xy_paths = static_cast<int>(panels.size());
    const bool empty = panels.empty();
    // Nothing moved: one frame that says so, of the pair asked for or 1 and 2.
    if (empty) {
        const auto [x, y] = options.xy.empty() ? std::pair{1, 2} : options.xy.front();
        panels.push_back({0, x, y});
    }
    // Needs the final panel count: with none, the speed panel would start at the top of the page,
    // over the placeholder.
    const Layout layout(panels.size());
    Svg svg;
    begin_document(svg, layout, summary, s.size());
    for (std::size_t k = 0; k < panels.size(); ++k) {
        const XyPanel& p = panels[k];
        std::string said;
        if (empty) {
            // Axes can have moved although no panel was chosen, but only when pairs were named and
            // none of them includes a moving axis.
            said = moving.empty() ? "no axis moved"
                                  : cat("axes ", std::to_string(p.x), " and ", std::to_string(p.y),
                                        " did not move");
        }
        xy_panel(svg, s, layout, k, p, said);
    }
    speed_panel(svg, s, layout, summary, moving);
    svg.add("</svg>\n");
    // str() returns a reference, so without the move the whole document would be copied.
    return std::move(svg.str());
}

}  // namespace kmc::console
