#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace kmc::console {
namespace {

constexpr const char* AXIS_COLOURS[AXES] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd"};

std::string format(const char* fmt, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string num(double v) {
    return format("%.1f", v);
}

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double tick_step(double span, int count) {
    if (!(span > 0)) return 1.0;
    const double raw = span / count;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}

std::string label(double v) {
    if (std::fabs(v) < 1e-9) return "0";
    if (std::fabs(v) >= 1e6 || std::fabs(v) < 1e-3) return format("%.3g", v);
    return format("%.10g", std::round(v * 1e6) / 1e6);
}

// A linear map from a value range onto a pixel range.
struct Scale {
    double v0, v1, p0, p1;
    double operator()(double v) const {
        return v1 == v0 ? (p0 + p1) / 2 : p0 + (v - v0) * (p1 - p0) / (v1 - v0);
    }
};

// Widens [lo, hi] so that a flat or empty range still has room.
void pad(double& lo, double& hi) {
    if (!(hi > lo)) {
        const double m = std::max(1.0, std::fabs(lo) * 0.1);
        lo -= m;
        hi += m;
        return;
    }
    const double m = (hi - lo) * 0.05;
    lo -= m;
    hi += m;
}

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
    // A polyline as one path, without the points that lie within a fifth
    // of a pixel of the line drawn without them (Douglas-Peucker).
    void path(const std::vector<std::pair<double, double>>& pts, std::string_view attrs) {
        std::vector<bool> keep(pts.size(), false);
        if (!pts.empty()) keep.front() = keep.back() = true;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        if (pts.size() > 2) spans.emplace_back(0, pts.size() - 1);
        while (!spans.empty()) {
            const auto [a, b] = spans.back();
            spans.pop_back();
            const auto [x0, y0] = pts[a];
            const auto [x1, y1] = pts[b];
            const double len = std::hypot(x1 - x0, y1 - y0);
            double worst = 0;
            std::size_t at = a;
            for (std::size_t i = a + 1; i < b; ++i) {
                const auto [x, y] = pts[i];
                const double d = len > 0
                                     ? std::fabs((x1 - x0) * (y0 - y) - (x0 - x) * (y1 - y0)) / len
                                     : std::hypot(x - x0, y - y0);
                if (d > worst) worst = d, at = i;
            }
            if (worst < 0.2) continue;
            keep[at] = true;
            if (at - a > 1) spans.emplace_back(a, at);
            if (b - at > 1) spans.emplace_back(at, b);
        }
        std::string d;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (!keep[i]) continue;
            d += (d.empty() ? "M" : " L") + num(pts[i].first) + " " + num(pts[i].second);
        }
        out_ += "<path " + std::string(attrs) + " d=\"" + d + "\"/>\n";
    }

    // A frame with ticks and labels on both scales.
    void frame(const Scale& x, const Scale& y, std::string_view x_title, std::string_view y_title) {
        out_ += "<rect x=\"" + num(x.p0) + "\" y=\"" + num(y.p1) + "\" width=\"" +
                num(x.p1 - x.p0) + "\" height=\"" + num(y.p0 - y.p1) + "\" class=\"frame\"/>\n";
        const double xs = tick_step(x.v1 - x.v0, 6);
        for (long k = std::lround(std::ceil(x.v0 / xs)); static_cast<double>(k) * xs <= x.v1; ++k) {
            const double v = static_cast<double>(k) * xs;
            line(x(v), y.p0, x(v), y.p1, "class=\"grid\"");
            text(x(v), y.p0 + 16, label(v), "tick middle");
        }
        const double ys = tick_step(y.v1 - y.v0, 6);
        for (long k = std::lround(std::ceil(y.v0 / ys)); static_cast<double>(k) * ys <= y.v1; ++k) {
            const double v = static_cast<double>(k) * ys;
            line(x.p0, y(v), x.p1, y(v), "class=\"grid\"");
            text(x.p0 - 6, y(v) + 4, label(v), "tick end");
        }
        text((x.p0 + x.p1) / 2, y.p0 + 34, x_title, "title middle");
        out_ += "<text transform=\"translate(" + num(x.p0 - 62) + " " + num((y.p0 + y.p1) / 2) +
                ") rotate(-90)\" class=\"title middle\">" + std::string(y_title) + "</text>\n";
    }
    std::string& str() { return out_; }

private:
    std::string out_;
};

std::string axis_name(int cards, int card, int axis) {
    return cards > 1 ? "card " + std::to_string(card) + " axis " + std::to_string(axis)
                     : "axis " + std::to_string(axis);
}

}  // namespace

bool axis_moved(const Series& s, int card, int axis) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const AxisState& a = s.state(i, card, axis);
        if (a.speed != 0.0 || a.driving || a.command_pos != s.state(0, card, axis).command_pos)
            return true;
    }
    return false;
}

std::string plot_svg(const Series& s, PlotSummary& summary) {
    constexpr double W = 960, LEFT = 110, RIGHT = 40;
    constexpr double XY_TOP = 60, XY_SIZE = 440;
    constexpr double SPEED_TOP = XY_TOP + XY_SIZE + 90, SPEED_H = 280;
    constexpr double H = SPEED_TOP + SPEED_H + 60;

    summary = PlotSummary{};
    if (s.size() > 0) {
        summary.start = s.times.front();
        summary.end = s.times.back();
    }
    struct Curve {
        int card, axis;
    };
    std::vector<Curve> moving;
    for (int c = 0; c < s.cards; ++c) {
        for (int a = 1; a <= AXES; ++a)
            if (axis_moved(s, c, a)) moving.push_back({c, a});
    }
    summary.moving_axes = static_cast<int>(moving.size());

    Svg svg;
    svg.add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(W) + "\" height=\"" +
            num(H) + "\" viewBox=\"0 0 " + num(W) + " " + num(H) + "\">\n");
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
    const std::string span = summary.start == summary.end && s.size() < 2
                                 ? "nothing recorded"
                                 : "t = " + format("%.3f", summary.start) + " s to " +
                                       format("%.3f", summary.end) + " s";
    svg.text(LEFT, 30, "KMC2615 motion, " + span, "heading");

    // XY path of axes 1 (x) and 2 (y) of each card that moved either.
    {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        bool any = false;
        std::vector<int> xy_cards;
        for (int c = 0; c < s.cards; ++c) {
            if (!axis_moved(s, c, 1) && !axis_moved(s, c, 2)) continue;
            xy_cards.push_back(c);
            for (std::size_t i = 0; i < s.size(); ++i) {
                const double x = s.state(i, c, 1).command_pos, y = s.state(i, c, 2).command_pos;
                if (!any) x0 = x1 = x, y0 = y1 = y, any = true;
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        pad(x0, x1);
        pad(y0, y1);
        // One scale for both directions, so a circle stays round.
        const double span_v = std::max(x1 - x0, y1 - y0);
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const double left = LEFT + (W - LEFT - RIGHT - XY_SIZE) / 2;
        const Scale sx{cx - span_v / 2, cx + span_v / 2, left, left + XY_SIZE};
        const Scale sy{cy - span_v / 2, cy + span_v / 2, XY_TOP + XY_SIZE, XY_TOP};
        svg.frame(sx, sy, "axis 1 command position (pulses)", "axis 2 command position (pulses)");
        if (xy_cards.empty()) {
            svg.text((sx.p0 + sx.p1) / 2, (sy.p0 + sy.p1) / 2, "axes 1 and 2 did not move",
                     "title middle");
        }
        for (const int c : xy_cards) {
            std::vector<std::pair<double, double>> pts;
            for (std::size_t i = 0; i < s.size(); ++i) {
                pts.emplace_back(sx(s.state(i, c, 1).command_pos),
                                 sy(s.state(i, c, 2).command_pos));
            }
            svg.path(pts, "class=\"xy\" data-card=\"" + std::to_string(c) + "\" stroke=\"#333\"");
            // Where the path starts (open) and ends (filled).
            if (!pts.empty()) {
                svg.add("<circle cx=\"" + num(pts.front().first) + "\" cy=\"" +
                        num(pts.front().second) + "\" r=\"4\" fill=\"white\" stroke=\"#333\"/>\n");
                svg.add("<circle cx=\"" + num(pts.back().first) + "\" cy=\"" +
                        num(pts.back().second) + "\" r=\"3\" fill=\"#333\"/>\n");
            }
        }
    }

    // Speed over time of every axis that moved.
    {
        double v0 = 0, v1 = 0;
        for (const Curve& m : moving) {
            for (std::size_t i = 0; i < s.size(); ++i) {
                v0 = std::min(v0, s.state(i, m.card, m.axis).speed);
                v1 = std::max(v1, s.state(i, m.card, m.axis).speed);
            }
        }
        pad(v0, v1);
        double t0 = summary.start, t1 = summary.end;
        if (!(t1 > t0)) t1 = t0 + 1;
        const Scale st{t0, t1, LEFT, W - RIGHT};
        const Scale sv{v0, v1, SPEED_TOP + SPEED_H, SPEED_TOP};
        svg.frame(st, sv, "virtual time (s)", "speed (pulses/s)");
        if (moving.empty())
            svg.text((st.p0 + st.p1) / 2, (sv.p0 + sv.p1) / 2, "no axis moved", "title middle");
        double legend_x = LEFT;
        for (const Curve& m : moving) {
            std::vector<std::pair<double, double>> pts;
            for (std::size_t i = 0; i < s.size(); ++i)
                pts.emplace_back(st(s.times[i]), sv(s.state(i, m.card, m.axis).speed));
            const std::string colour = AXIS_COLOURS[m.axis - 1];
            svg.path(pts, "class=\"speed\" data-card=\"" + std::to_string(m.card) +
                              "\" data-axis=\"" + std::to_string(m.axis) + "\" stroke=\"" + colour +
                              "\"" + (m.card > 0 ? " stroke-dasharray=\"6 3\"" : ""));
            svg.line(legend_x, SPEED_TOP - 14, legend_x + 24, SPEED_TOP - 14,
                     "stroke=\"" + colour + "\" stroke-width=\"3\"");
            const std::string name = axis_name(s.cards, m.card, m.axis);
            svg.text(legend_x + 30, SPEED_TOP - 10, name, "tick");
            legend_x += 60 + 7.0 * static_cast<double>(name.size());
        }
    }
    svg.add("</svg>\n");
    return std::move(svg.str());
}

}  // namespace kmc::console
