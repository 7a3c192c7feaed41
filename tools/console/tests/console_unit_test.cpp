// The console's parts in process: number parsing, the function table
// against the export table, motion plans and the SVG plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include "completion.h"
#include "functions.h"
#include "help.h"
#include "names.h"
#include "parse.h"
#include "plan.h"
#include "plot.h"
#include "run_console.h"
#include "xml_check.h"

namespace kmc::console {
namespace {

// One row of the parser table. A valid row leaves error null and is checked by its integer; a
// refused row is checked by its message, and its integer is not looked at.
struct ValueCase {
    const char* word;
    Type type;
    const char* error;  // a part of the message, or nullptr when valid
    // 64 bits wide, so that a row can hold the whole unsigned 32-bit range. For 0xFFFFFFFF the
    // parser must deliver 4294967295 and not -1, even though the type is I32.
    int64_t integer;
};

// The rows sit on both sides of each limit, such as 2147483647 and 2147483648. For I32 the
// notation matters: hexadecimal may use all 32 bits, so 0xFFFFFFFF passes, while the same number
// in decimal, 4294967295, is out of range.
TEST(ConsoleParse, ValuesAreCheckedAgainstTheirType) {
    const ValueCase cases[] = {
        {"100", Type::I32, nullptr, 100},
        {"-2147483648", Type::I32, nullptr, -2147483648LL},
        {"2147483647", Type::I32, nullptr, 2147483647},
        {"+7", Type::I32, nullptr, 7},
        {"0x10", Type::I32, nullptr, 16},
        {"-0x10", Type::I32, nullptr, -16},
        {"0xFFFFFFFF", Type::I32, nullptr, 0xFFFFFFFF},  // the bit pattern of -1
        {"2147483648", Type::I32, "'2147483648' is out of the 32-bit range", 0},
        {"-2147483649", Type::I32, "is out of the 32-bit range (-2147483648..2147483647)", 0},
        {"4294967295", Type::I32, "out of the 32-bit range", 0},
        {"0x100000000", Type::I32, "out of the 32-bit range", 0},
        {"99999999999999999999999999", Type::I32, "out of the 32-bit range", 0},
        {"ten", Type::I32, "'ten' is not a number", 0},
        {"12abc", Type::I32, "is not a number", 0},
        {"1.5", Type::I32, "is not a number", 0},
        {"-", Type::I32, "is not a number", 0},
        {"0x", Type::I32, "is not a number", 0},
        {"0xE000", Type::U16, nullptr, 0xE000},
        {"65536", Type::U16, "out of the 16-bit range (0..65535)", 0},
        {"-1", Type::U16, "out of the 16-bit range", 0},
        {"4294967295", Type::U32, nullptr, 4294967295LL},
        {"-1", Type::U32, "out of the 32-bit range (0..4294967295)", 0},
        {"255", Type::U8, nullptr, 255},
        {"256", Type::U8, "out of the 8-bit range", 0},
    };
    for (const ValueCase& c : cases) {
        // A fresh Value for each row, so that a number left by the row before cannot make a failed
        // conversion look right.
        Value v;
        // The result is empty on success and holds the message on failure, which is why the checks
        // below read it the other way round from a success flag.
        const auto e = parse_value(c.word, c.type, v);
        if (c.error) {
            // Must be an ASSERT: the next line dereferences the message, which does not exist if
            // the word was wrongly accepted.
            ASSERT_TRUE(e) << c.word;
            EXPECT_NE(e->find(c.error), std::string::npos) << c.word << ": " << *e;
        } else {
            ASSERT_FALSE(e) << c.word << ": " << *e;
            EXPECT_EQ(v.integer, c.integer) << c.word;
        }
    }
}

// Reals are checked for form and overflow, not for sense: nan and -1 pass here, so a caller that
// needs a usable time has to check that itself. 1e999 is refused because it does not fit a double,
// and a unit after the number is refused as well.
TEST(ConsoleParse, SecondsAreReals) {
    Value v;
    EXPECT_FALSE(parse_value("0.25", Type::F64, v));
    EXPECT_EQ(v.real, 0.25);
    EXPECT_FALSE(parse_value("nan", Type::F64, v));
    EXPECT_TRUE(std::isnan(v.real));
    EXPECT_FALSE(parse_value("-1", Type::F64, v));
    EXPECT_EQ(v.real, -1.0);
    ASSERT_TRUE(parse_value("0.1s", Type::F64, v));
    EXPECT_EQ(*parse_value("0.1s", Type::F64, v), "'0.1s' is not a number");
    ASSERT_TRUE(parse_value("1e999", Type::F64, v));
}

TEST(ConsoleParse, WordsSplitAtBlanksCommasAndParentheses) {
    using W = std::vector<std::string_view>;
    // Call syntax and plain words give the same list, so a line can be pasted from C code. The
    // minus sign stays with its number, and everything from the # on is dropped.
    EXPECT_EQ(split_words("pmove(0, 1, -5)  # comment"), (W{"pmove", "0", "1", "-5"}));
    // The carriage return counts as a blank; otherwise a script with Windows line ends would give
    // the last argument as "5\r", which is not a number.
    EXPECT_EQ(split_words("  pmove 0 1 5\r"), (W{"pmove", "0", "1", "5"}));
    EXPECT_EQ(split_words("# only a comment"), W{});
    EXPECT_EQ(split_words(""), W{});
}

// The module definition lists every export with its stack size; the table
// must name the same functions with arguments of the same sizes.
TEST(ConsoleTable, MatchesTheExportTable) {
    // KMC_SOURCE_DIR is a string literal from the build, joined to the path at compile time. The
    // test therefore reads the definition file in the source tree, whatever the working directory.
    std::ifstream def(KMC_SOURCE_DIR "/include/KMC2615.def");
    ASSERT_TRUE(def);
    std::map<std::string, int> exports;  // name -> stack bytes, -1 for C calls
    std::string line;
    bool in_exports = false;
    while (std::getline(def, line)) {
        std::istringstream words(line);
        std::string w;
        // The extraction fails on a blank line, and that is tested first, so w[0] is only read
        // when there is a word.
        if (!(words >> w) || w[0] == ';') continue;
        if (w == "EXPORTS") {
            in_exports = true;
            continue;
        }
        // Statements ahead of the EXPORTS keyword are no function names and must not get into the
        // map.
        if (!in_exports) continue;
        // An entry has the form name@bytes: pmove@12 would give the name pmove and 12 bytes.
        // Without an @, find returns npos, substr then takes the whole word, and -1 marks the size
        // as unknown.
        const auto at = w.find('@');
        exports[w.substr(0, at)] = at == std::string::npos ? -1 : std::stoi(w.substr(at + 1));
    }

    std::set<std::string_view> names;
    for (const Function& f : functions()) {
        // insert reports false in second when the name is already there, which shows up a function
        // entered twice in the table.
        EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name;
        const auto e = exports.find(std::string(f.name));
        if (e == exports.end()) {
            ADD_FAILURE() << f.name << " is not in the export table";
            continue;
        }
        int bytes = 0;
        // On the 32-bit stack an argument takes 4 bytes, also an 8-bit or 16-bit one and a pointer
        // for an output; only a double takes 8. Three integers make 12 bytes, two integers and a
        // double 16.
        for (std::size_t i = 0; i < f.arity; ++i) bytes += f.types[i] == Type::F64 ? 8 : 4;
        if (e->second >= 0) {
            EXPECT_EQ(bytes, e->second) << f.name;
        }
        EXPECT_FALSE(f.family.empty() || f.summary.empty()) << f.name;
    }
    // The loop looks from the table to the exports only. With no name twice and each one found,
    // equal counts also prove the other direction: no export is missing from the table.
    EXPECT_EQ(names.size(), exports.size());
}

// arity counts the output pointers too, while inputs() counts just what the user types:
// get_home_status has 4 parameters, of which 2 are typed. Code that walks types must go by arity,
// code that counts typed words by inputs().
TEST(ConsoleTable, OutputsAreTheResultsNotTyped) {
    const Function* f = find_function("get_home_status");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->arity, 4);
    EXPECT_EQ(f->inputs(), 2u);
    EXPECT_TRUE(is_output(f->types[2]) && is_output(f->types[3]));
    const Function* port = find_function("GetPortVal");
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->returns_bool);
    EXPECT_EQ(port->types[0], Type::U16);
    EXPECT_EQ(port->types[1], Type::OutU32);
    // The lookup wants the whole name; a beginning such as pmov must not find pmove.
    EXPECT_EQ(find_function("pmov"), nullptr);
}

// One call and the travel it should be planned with. The row gives the typed arguments only; the
// test spreads them over the function's parameters.
struct PlanCase {
    const char* function;
    std::vector<int64_t> args;  // the typed arguments, in order (reals as integers)
    // Positions before the call, with axis 1 at index 0. They matter for absolute moves: axis 2 at
    // 5000 going to 2000 travels 3000.
    std::array<int32_t, 4> before;
    // In the order in which the call names its axes, so inp_move2 on axes 3 and 1 lists 3 first.
    // Travel has no sign; -1 marks an axis whose distance the arguments do not tell, as with
    // continue_move.
    std::vector<PlannedAxis> expected;
};

// Arcs count the path and not the distance between the ends. In the absolute arc, start and end
// are both (5000, -200) and the centre is (5000, 300), so it is a full circle of radius 500, and
// each axis covers 4 * 500 = 2000.
TEST(ConsolePlan, TravelFollowsTheArgumentsByName) {
    const PlanCase cases[] = {
        {"pmove", {0, 1, -300}, {}, {{1, 300}}},
        {"symmetry_absolute_move", {0, 2, 2000, 100, 1000, 0, 0, 0}, {0, 5000, 0, 0}, {{2, 3000}}},
        {"inp_move2", {0, 3, 1, 300, -400}, {}, {{3, 300}, {1, 400}}},
        {"inp_move3", {0, 1, 2, 4, 1, 2, -3}, {}, {{1, 1}, {2, 2}, {4, 3}}},
        {"symmetry_absolute_line2",
         {0, 1, 2, -100, 50, 1, 2, 0, 0, 0},
         {100, 100, 0, 0},
         {{1, 200}, {2, 50}}},
        // A full circle of radius 1000: each axis covers four radii.
        {"inp_cw_arc", {0, 1, 2, 0, 0, 0, 1000}, {}, {{1, 4000}, {2, 4000}}},
        // Counter-clockwise a quarter turn round (1000, 0), from the left
        // point down to the bottom one.
        {"inp_ccw_arc", {0, 1, 2, 1000, -1000, 1000, 0}, {}, {{1, 1000}, {2, 1000}}},
        // The same quarter clockwise is the other three quarters.
        {"inp_cw_arc", {0, 1, 2, 1000, -1000, 1000, 0}, {}, {{1, 3000}, {2, 3000}}},
        // Absolute arc: end and centre are positions.
        {"symmetry_absolute_arc",
         {0, 1, 2, 5000, -200, 5000, 300, 1, 0, 1000, 0, 0, 0},
         {5000, -200, 0, 0},
         {{1, 2000}, {2, 2000}}},
        {"set_comp_pmove1", {0, 1, 2, 500, -70, 0, 0}, {}, {{1, -1}, {2, 70}}},
        {"set_in_move1", {0, 3, 4, 25, 40, 1, 1}, {}, {{3, 25}, {4, 40}}},
        {"continue_move", {0, 1, 0}, {}, {{1, -1}}},
        {"pmove", {0, 9, 100}, {}, {}},  // no such axis
    };
    for (const PlanCase& c : cases) {
        const Function* f = find_function(c.function);
        ASSERT_NE(f, nullptr) << c.function;
        Value args[MAX_PARAMS];
        // i walks the parameters and k the typed arguments. They drift apart at the first output
        // parameter, which takes nothing from the row.
        for (std::size_t i = 0, k = 0; i < f->arity; ++i) {
            if (is_output(f->types[i])) continue;
            // at() throws when a row has fewer arguments than the function has inputs, so a
            // mistake in the table fails the test instead of reading past the end.
            args[i].integer = c.args.at(k);
            // Both members are filled, so it does not matter whether the parameter's type is read
            // as an integer or as a real.
            args[i].real = static_cast<double>(c.args.at(k));
            ++k;
        }
        const auto got = planned_travel(*f, args, c.before);
        // The sizes must agree before the loop indexes expected with positions of got. For axis 9
        // both are empty, and the loop checks nothing more.
        ASSERT_EQ(got.size(), c.expected.size()) << c.function;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].axis, c.expected[i].axis) << c.function;
            EXPECT_EQ(got[i].travel, c.expected[i].travel) << c.function << " axis " << got[i].axis;
        }
    }
}

// One card: axes 1 and 2 run a circle, axis 3 a short move, axis 4 stays.
Series circle_series() {
    Series s;
    // One card means four states for each time. The loop below must push them in axis order, 1 to
    // 4, or the states would be taken for those of other axes.
    s.cards = 1;
    // 401 samples 5 ms apart, so the last one is at 400 * 0.005 = 2.0 s, the end that the plot
    // test expects.
    for (int i = 0; i <= 400; ++i) {
        const double t = i * 0.005;
        const double a = 2 * std::numbers::pi * i / 400.0;
        s.times.push_back(t);
        // The first and last samples are at rest, so the recording holds both the start and the
        // end of the circle.
        const bool on = i > 0 && i < 400;
        // The speed is the slope of the position: one turn in 2 s makes the angle grow by pi each
        // second, and 1000 * pi gives the peak of 3141.6 pulses/s.
        s.states.push_back({static_cast<int32_t>(std::lround(1000 * std::sin(a))), 0,
                            on ? 3141.6 * std::cos(a) : 0.0, on});
        // 1000 - 1000 * cos(a) makes axis 2 start at 0 too: the circle begins at the origin, has
        // its centre at (0, 1000) and reaches 2000 at half time.
        s.states.push_back({static_cast<int32_t>(std::lround(1000 - 1000 * std::cos(a))), 0,
                            on ? 3141.6 * std::sin(a) : 0.0, on});
        // One pulse for each 5 ms sample is 200 pulses/s; after 100 pulses, at 0.5 s, the axis
        // stands still.
        s.states.push_back({i < 100 ? i : 100, i < 100 ? i : 100, i < 100 ? 200.0 : 0.0, i < 100});
        // Axis 4 needs its state although it never moves: without it the later states would slip
        // by one axis.
        s.states.push_back({});
    }
    return s;
}

// Parses the plot and checks its root, for the tests to search the elements. The checks are
// EXPECTs because an ASSERT of GoogleTest cannot be used in a function that returns a value; the
// test for an empty list therefore has to guard elements[0] itself.
std::vector<test::Element> svg_elements(const std::string& svg) {
    std::vector<test::Element> elements;
    const std::string e = test::check_xml(svg, elements);
    EXPECT_EQ(e, "");
    EXPECT_FALSE(elements.empty());
    if (!elements.empty()) {
        EXPECT_EQ(elements[0].name, "svg");
        EXPECT_EQ(elements[0].attributes["xmlns"], "http://www.w3.org/2000/svg");
    }
    return elements;
}

// Compares the whole class attribute, so a path with a second class beside cls would not be
// counted.
int paths_of(const std::vector<test::Element>& elements, const std::string& cls) {
    int n = 0;
    for (const auto& e : elements) {
        const auto c = e.attributes.find("class");
        n += static_cast<int>(e.name == "path" && c != e.attributes.end() && c->second == cls);
    }
    return n;
}

// Without options, each pair of moving axes gets a path: three axes give 3 pairs. A pair asked for
// by name is drawn even if one of its axes stood still, as with 3 and 4, and then replaces the
// automatic choice.
TEST(ConsolePlot, OneSpeedCurvePerMovingAxisAndAnXYPathPerPair) {
    PlotSummary summary;
    const auto elements = svg_elements(plot_svg(circle_series(), {}, summary));
    EXPECT_EQ(summary.moving_axes, 3);
    EXPECT_EQ(summary.end, 2.0);
    EXPECT_EQ(paths_of(elements, "speed"), 3);
    std::set<std::string> axes, pairs;
    for (const auto& e : elements) {
        if (e.name != "path") continue;
        // Sets hide repeated paths, so they only prove which axes and pairs occur; the counts of
        // paths are checked on their own.
        if (e.attributes.count("data-axis") != 0u) axes.insert(e.attributes.at("data-axis"));
        if (e.attributes.count("data-x") != 0u)
            pairs.insert(e.attributes.at("data-x") + "," + e.attributes.at("data-y"));
    }
    EXPECT_EQ(axes, (std::set<std::string>{"1", "2", "3"}));
    // Every pair of the three moving axes.
    EXPECT_EQ(pairs, (std::set<std::string>{"1,2", "1,3", "2,3"}));
    EXPECT_EQ(summary.xy_paths, 3);

    // A pair asked for, of which one axis moved.
    PlotOptions only;
    only.xy = {{3, 4}};
    const auto asked = svg_elements(plot_svg(circle_series(), only, summary));
    EXPECT_EQ(paths_of(asked, "xy"), 1);
    EXPECT_EQ(summary.xy_paths, 1);
}

// With no samples there is no time span and no range of values to scale by. The plot must still be
// well-formed XML with an svg root, only without curves.
TEST(ConsolePlot, NothingRecordedIsStillADocument) {
    PlotSummary summary;
    Series empty;
    empty.cards = 1;
    const auto elements = svg_elements(plot_svg(empty, {}, summary));
    EXPECT_EQ(summary.moving_axes, 0);
    EXPECT_EQ(summary.xy_paths, 0);
    EXPECT_EQ(paths_of(elements, "speed"), 0);
    EXPECT_EQ(paths_of(elements, "xy"), 0);
}

using Points = std::vector<std::pair<double, double>>;

// The largest distance from a point of `pts` to the polyline through `keep`.
double worst_distance(const Points& pts, const std::vector<std::size_t>& keep) {
    double worst = 0;
    for (const auto& p : pts) {
        // Larger than any distance here. If nothing was kept, no segment lowers it, and the result
        // fails the comparison with the tolerance.
        double best = 1e300;
        for (std::size_t k = 0; k + 1 < keep.size(); ++k) {
            const auto a = pts[keep[k]], b = pts[keep[k + 1]];
            const double dx = b.first - a.first, dy = b.second - a.second;
            const double l2 = dx * dx + dy * dy;
            // Position of the nearest point on the segment, from 0 at a to 1 at b. Clamping
            // measures to the segment and not to the endless line; two kept points at the same
            // place have length 0 and would divide by zero, so a itself is used.
            const double t =
                l2 > 0 ? std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / l2,
                                    0.0, 1.0)
                       : 0.0;
            best = std::min(best,
                            std::hypot(p.first - a.first - t * dx, p.second - a.second - t * dy));
        }
        // A single kept point forms no segment, so the distance is taken to the first point
        // instead.
        if (keep.size() == 1) best = std::hypot(p.first - pts[0].first, p.second - pts[0].second);
        worst = std::max(worst, best);
    }
    return worst;
}

// Distance from a line is not enough to choose the points: a move out and back along one line
// never leaves it, yet its turning point shows how far the axis went. The tests therefore ask for
// both, the tolerance and the reversals.
TEST(ConsolePlot, SimplifyingKeepsEveryReversal) {
    // pmove +10000, then -30000: out along the line and back past the start.
    Points out_and_back;
    for (int x = 0; x <= 10000; x += 50) out_and_back.emplace_back(x, 0);
    // Starts at 9950 because the loop above has already added the turning point at 10000, which
    // must be there once.
    for (int x = 9950; x >= -20000; x -= 50) out_and_back.emplace_back(x, 0);
    const auto kept = simplify(out_and_back, 0.25);
    std::vector<double> xs;
    for (const std::size_t i : kept) xs.push_back(out_and_back[i].first);
    EXPECT_EQ(xs, (std::vector<double>{0, 10000, -20000}));

    // keep lists indices into pts. In the turn back of one pulse, point 1 lies on the line from 0
    // to 2 and goes, while x turns from 1 back to 0 at point 2, which stays. Where the axis rests
    // at the turn, the first of the two equal points is kept.
    struct Case {
        const char* what;
        Points pts;
        std::vector<std::size_t> keep;
    };
    const Case cases[] = {
        {"a straight line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0, 3}},
        {"a turn back of one pulse", {{0, 0}, {0.5, 100}, {1, 200}, {0, 300}}, {0, 2, 3}},
        // A reversal within the tolerance of the line is still kept.
        {"a small turn back", {{0, 0}, {5, 100}, {4.9, 101}, {10, 200}}, {0, 1, 2, 3}},
        {"a stop at the turning point", {{0, 0}, {3, 0}, {3, 0}, {3, 5}, {0, 5}}, {0, 1, 3, 4}},
        {"one point", {{7, 7}}, {0}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(simplify(c.pts, 0.25), c.keep) << c.what;

    // A circle of radius 1000 sampled 4000 times, in whole pulses: fewer
    // points, every sample within a quarter pulse, the turning points kept.
    Points circle;
    // 4001 points, the last one back on the first. A step is about 6283 / 4000 = 1.6 pulses, so
    // rounding to whole pulses makes the path jagged, which is harder to simplify than a smooth
    // circle.
    for (int i = 0; i <= 4000; ++i) {
        const double a = 2 * std::numbers::pi * i / 4000;
        circle.emplace_back(std::round(1000 * std::sin(a)), std::round(1000 - 1000 * std::cos(a)));
    }
    const auto round = simplify(circle, 0.25);
    // At most 2666 of the 4001 points may remain, since 4001 * 2 / 3 is 2667 in whole numbers.
    EXPECT_LT(round.size(), circle.size() * 2 / 3);
    EXPECT_LE(worst_distance(circle, round), 0.25);
    // Starting from 0 is right because the circle passes through the origin. Its lowest y is that
    // 0, so only the top is followed.
    double x0 = 0, x1 = 0, y1 = 0;
    for (const std::size_t i : round) {
        x0 = std::min(x0, circle[i].first), x1 = std::max(x1, circle[i].first);
        y1 = std::max(y1, circle[i].second);
    }
    // Exact values, not near ones: the samples at a quarter, half and three quarters of the turn
    // hit 1000, 2000 and -1000, and simplifying must not drop them.
    EXPECT_EQ(x0, -1000);
    EXPECT_EQ(x1, 1000);
    EXPECT_EQ(y1, 2000);
}

// The plot tests are worth only as much as the checker they use. It must refuse an unclosed
// element, an attribute without quotes, a bare ampersand and a second root, and still accept a
// declaration, single quotes, an entity and text.
TEST(ConsolePlot, TheCheckerRefusesBrokenDocuments) {
    std::vector<test::Element> e;
    EXPECT_NE(test::check_xml("<svg><path d=\"M0 0\"></svg>", e), "");
    EXPECT_NE(test::check_xml("<svg a=1/>", e), "");
    EXPECT_NE(test::check_xml("<svg>a & b</svg>", e), "");
    EXPECT_NE(test::check_xml("<svg/><svg/>", e), "");
    EXPECT_EQ(test::check_xml("<?xml version=\"1.0\"?>\n<svg x='&amp;'><g/>t</svg>\n", e), "");
}

}  // namespace
}  // namespace kmc::console

namespace kmc::console {
namespace {

// The console's names against the named constants of kmc2615const.h: every
// input, output and bit constant has its place in the console's table,
// with the value and the name that the constant's own name gives.
TEST(ConsoleNames, FollowTheNamedConstants) {
    std::ifstream header(KMC_SOURCE_DIR "/include/kmc2615const.h");
    ASSERT_TRUE(header);
    std::map<std::string, long> constants;
    std::string line;
    while (std::getline(header, line)) {
        std::istringstream words(line);
        std::string define, name, value;
        // A #define without a value, such as an include guard, fails the third extraction and is
        // passed over.
        if (!(words >> define >> name >> value) || define != "#define") continue;
        if (value.front() == '(') continue;  // negative results, version
        try {
            // Base 0 reads decimal and hexadecimal alike. A value that does not start with a
            // number makes stol throw, and the constant is left out.
            constants[name] = std::stol(value, nullptr, 0);
        } catch (const std::exception&) {
        }
    }
    // LMT_PLUS -> LMT+, SLMT_MINUS -> SLMT-.
    auto signal = [](std::string s) {
        for (const char* side : {"_PLUS", "_MINUS"}) {
            const auto at = s.find(side);
            if (at != std::string::npos) s = s.substr(0, at) + (side[1] == 'P' ? "+" : "-");
        }
        return s;
    };
    // Counters of the constants met in each group. Without them a change of the prefixes in the
    // header would leave the loop with nothing to compare, and the test would still pass.
    int in = 0, out = 0, stop = 0, status = 0;
    for (const auto& [name, value] : constants) {
        if (name.rfind("KMC_IN_", 0) == 0) {
            const std::string rest = name.substr(7);
            const auto us = rest.rfind('_');
            // An underscore and a digit at the end mark an input of one axis: a rest of LMT_PLUS_1
            // is signal LMT+ of axis 1. Without them the input belongs to the whole card, and its
            // axis is 0.
            const bool per_axis = us != std::string::npos && std::isdigit(rest.back()) != 0;
            // The constant's value is the index into the console's table, so the bound is checked
            // before the access.
            ASSERT_LT(value, static_cast<long>(inputs().size())) << name;
            const Input& i = inputs()[static_cast<std::size_t>(value)];
            EXPECT_EQ(i.signal, signal(per_axis ? rest.substr(0, us) : rest)) << name;
            EXPECT_EQ(i.axis, per_axis ? rest.back() - '0' : 0) << name;
            ++in;
        } else if (name.rfind("KMC_OUT", 0) == 0 && name != "KMC_OUTPUT_COUNT") {
            ASSERT_LT(value, static_cast<long>(outputs().size())) << name;
            // Two forms of name: KMC_OUT_GEN10 gives GEN10, and KMC_OUT2_3 gives "axis 3 OUT2",
            // with the output's digit right after KMC_OUT and the axis at the end.
            EXPECT_EQ(output_name(outputs()[static_cast<std::size_t>(value)]),
                      name.rfind("KMC_OUT_GEN", 0) == 0
                          ? name.substr(8)
                          : "axis " + name.substr(name.size() - 1) + " OUT" + name.substr(7, 1))
                << name;
            ++out;
        } else if (name.rfind("KMC_STOPDATA_", 0) == 0) {
            EXPECT_EQ(bit_by_name(signal(name.substr(13)), stopdata_bits()),
                      static_cast<uint32_t>(value))
                << name;
            ++stop;
        } else if (name.rfind("KMC_STATUS_", 0) == 0 && value != 0) {
            // Weaker than the checks above: it asks only that the bit has some name, not which
            // one.
            EXPECT_NE(bit_names(static_cast<uint32_t>(value), status_bits()), "") << name;
            ++status;
        }
    }
    EXPECT_EQ(in, 35);
    EXPECT_EQ(out, 32);
    EXPECT_EQ(stop, 8);
    EXPECT_EQ(status, 8);
}

}  // namespace
}  // namespace kmc::console

namespace kmc::console {
namespace {

// The help text comes from the reference documentation of kmc2615.h: each
// function of the console's table is documented there, in a family, with
// one @param for each argument, in order, and its result.
TEST(ConsoleHelp, TheReferenceDocumentsEveryFunctionAndArgument) {
    // Equal sizes together with the lookup of each function below also show up entries in the
    // reference that the table does not have.
    EXPECT_EQ(reference().size(), functions().size());
    for (const Function& f : functions()) {
        const ReferenceEntry* e = reference_of(f.name);
        ASSERT_NE(e, nullptr) << f.name;
        EXPECT_NE(find_group(e->group), nullptr) << f.name;
        EXPECT_FALSE(e->brief.empty()) << f.name;
        EXPECT_FALSE(e->returns.empty()) << f.name;
        // Runs to MAX_PARAMS and not to arity: past the last argument the name must be empty, so
        // one @param too many is found as well as one missing.
        for (std::size_t i = 0; i < MAX_PARAMS; ++i) {
            EXPECT_EQ(e->params[i].name, i < f.arity ? f.params[i] : "") << f.name << " " << i;
            if (i < f.arity) {
                EXPECT_FALSE(e->params[i].text.empty()) << f.name << " " << i;
            }
        }
    }
}

// The numbers are the indent of the first line, that of the following lines, and the width
// including the indent. "  one two" takes 9 of 12 columns, and " three" would make it 15, so it
// wraps.
TEST(ConsoleHelp, WrapsAtWordsWithinTheWidth) {
    using L = std::vector<std::string>;
    EXPECT_EQ(wrap("one two three four", 2, 4, 12), (L{"  one two", "    three", "    four"}));
    // A word longer than the width is not cut but stands alone on a line that is too long.
    EXPECT_EQ(wrap("unbreakableword x", 0, 2, 8), (L{"unbreakableword", "  x"}));
    // Empty text still gives one line, made of the indent.
    EXPECT_EQ(wrap("", 3, 3), (L{"   "}));
}

}  // namespace
}  // namespace kmc::console

namespace kmc::console {
namespace {

// The words before the cursor choose the list, and the word being typed filters it by its
// beginning, in any case. After "expect input 0" card inputs such as EMG are offered; an axis
// number after the card switches to the inputs of that axis.
TEST(ConsoleCompletion, OffersWhatFitsWhereTheCursorIs) {
    // Small lists of the test's own, so that the expected results do not change when the console
    // gets a new command. Names of inputs, outputs and operators are not in them; the completion
    // brings those itself.
    CompletionWords words;
    words.commands = {"pmove", "plot", "get_status", "sim", "help", "expect"};
    words.sim_commands = {"input", "advance", "axis"};
    words.help_topics = {"pmove", "modes", "sim"};
    words.constants = {"KMC_LOGIC_LOW", "KMC_LOGIC_HIGH", "KMC_ON"};
    using L = std::vector<std::string>;
    // The order of want counts too: KMC_LOGIC_LOW comes before KMC_LOGIC_HIGH as in the given
    // list, not by the alphabet.
    struct Case {
        const char* before;
        const char* word;
        L want;
    };
    const Case cases[] = {
        {"", "p", {"pmove", "plot"}},
        {"  ", "get", {"get_status"}},
        {"sim ", "a", {"advance", "axis"}},
        {"sim input 0 1 ", "lmt", {"LMT+", "LMT-"}},
        {"sim input 0 1 stop0 ", "h", {"high"}},
        {"sim trace ", "d", {"dump"}},
        {"help ", "m", {"modes"}},
        {"expect ", "st", {"status", "stopdata"}},
        {"expect ", "lat", {"latch", "latchpos"}},
        {"expect input 0 ", "E", {"EMG"}},
        {"expect input 0 2 ", "IN", {"INPOS", "IN3", "IN4", "IN5", "IN6"}},
        {"expect input 0 LMT+ ", "=", {"=="}},
        {"expect output 0 ",
         "GEN1",
         {"GEN1", "GEN10", "GEN11", "GEN12", "GEN13", "GEN14", "GEN15"}},
        {"expect output 0 3 ", "o", {"OUT0", "OUT1", "OUT2", "OUT3"}},
        {"expect pos 0 1 ", "<", {"<", "<="}},
        {"pmove 0 ", "1", {}},  // numbers are not guessed
        {"set_limit_mode 0 1 1 ", "KMC_L", {"KMC_LOGIC_LOW", "KMC_LOGIC_HIGH"}},
        {"expect stopdata 0 1 == ", "KMC_O", {"KMC_ON"}},
        {"frob ", "x", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completions(c.before, c.word, words), c.want) << c.before << "|" << c.word;
}

TEST(ConsoleCompletion, CompletesFileNamesAfterRunAndPlot) {
    const test::TempDir tmp;
    test::write_file(tmp.path + "/demo.kmc", "");
    test::write_file(tmp.path + "/demo.svg", "");
    test::write_file(tmp.path + "/.hidden.kmc", "");
    // A folder is offered with a slash at its end, also for plot, so that completion can go on
    // inside it.
    std::filesystem::create_directory(tmp.path + "/deep");
    const CompletionWords words;
    using L = std::vector<std::string>;
    const std::string d = tmp.path + "/d";
    // The folder was created last but comes first, so the names are expected in sorted order,
    // whatever order the file system returns.
    EXPECT_EQ(completions("run ", d, words),
              (L{tmp.path + "/deep/", tmp.path + "/demo.kmc", tmp.path + "/demo.svg"}));
    // plot writes SVG: folders and .svg files only.
    EXPECT_EQ(completions("plot ", d, words), (L{tmp.path + "/deep/", tmp.path + "/demo.svg"}));
    // A hidden file is offered once the dot is typed; the entries "." and ".." are not.
    EXPECT_EQ(completions("run ", tmp.path + "/.", words), (L{tmp.path + "/.hidden.kmc"}));
    EXPECT_EQ(completions("run ", tmp.path + "/nothing", words), L{});
    // A folder that does not exist gives an empty list like a name without a match, and must not
    // throw while the user is typing.
    EXPECT_EQ(completions("run ", "/no/such/folder/x", words), L{});
}

}  // namespace
}  // namespace kmc::console
