// `plot FILE.svg [--xy X,Y]`: the record of the simulated card since the
// last plot, drawn as SVG.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "commands.h"
#include "parse.h"
#include "plot.h"
#include "text.h"

namespace kmc::console {
namespace {

// The file and the pairs of --xy X,Y; false with the reason.
bool plot_args(const Words& w, std::string& path, PlotOptions& options, std::string& error) {
    // Word 0 is the command itself. An empty path means no file has been named yet, so the caller
    // must pass path in empty.
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i] != "--xy") {
            if (!path.empty()) {
                error = cat("plot: one FILE.svg at a time ('", path, "', '", w[i], "')");
                return false;
            }
            path = w[i];
            continue;
        }
        // --xy X,Y; the comma separates words, so "3,4" arrives as two.
        int64_t x = 0, y = 0;
        // Both axis words must exist before they are read: in "plot a.svg --xy 3", i is 2 and
        // there are 4 words, so this reports the error.
        if (i + 2 >= w.size()) {
            error = "plot: --xy expects two axes, as in --xy 3,4";
            return false;
        }
        // Pairs each word with the variable it fills, so both get the same range check; xy_panels
        // later uses the numbers as array indices.
        for (const auto& [word, value] : {std::pair{w[i + 1], &x}, std::pair{w[i + 2], &y}}) {
            if (auto e = parse_int(word, 1, AXES, *value)) {
                error = cat("plot: --xy: ", *e);
                return false;
            }
        }
        if (x == y) {
            error = "plot: --xy names one axis twice";
            return false;
        }
        options.xy.emplace_back(static_cast<int>(x), static_cast<int>(y));
        // Skips the two axis words; the loop's own step passes --xy.
        i += 2;
    }
    if (path.empty()) {
        error = "plot: expects a FILE.svg (plot FILE.svg [--xy X,Y])";
        return false;
    }
    // Only an SVG file name, so that a slip cannot overwrite a script.
    const std::string_view ext =
        std::string_view(path).substr(path.size() < 4 ? 0 : path.size() - 4);
    // The length test also rejects names shorter than four characters, which arrive here whole.
    // Mixed case such as .Svg is refused.
    if (ext.size() != 4 || (ext != ".svg" && ext != ".SVG")) {
        error = cat("plot: '", path, "' does not end in .svg (plot writes SVG)");
        return false;
    }
    return true;
}

}  // namespace

// Arguments are checked before the record is taken, so a mistyped command does not use it up.
Outcome plot_command(Context& ctx, const Words& w, std::string& error) {
    PlotOptions options;
    std::string path;
    if (!plot_args(w, path, options, error)) return Outcome::Error;
    if (!ctx.recorder) {
        error = "plot: needs the simulated card (the console runs on a real card)";
        return Outcome::Error;
    }
    // Empties the recorder down to its last sample, where the next plot begins.
    const Series series = ctx.recorder->take();
    PlotSummary summary;
    const std::string svg = plot_svg(series, options, summary);
    // Binary mode keeps the line ends as written on Windows too, and the byte count equal to the
    // string's.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(svg.data(), static_cast<std::streamsize>(svg.size()))) {
        error = "plot: cannot write '" + path + "': " + std::strerror(errno);
        return Outcome::Error;
    }
    file.close();
    // With an error code, absolute() reports failure here instead of throwing, and the message
    // falls back to the path as typed.
    std::error_code ec;
    const auto where = std::filesystem::absolute(path, ec);
    const std::string shown = ec ? path : where.string();
    if (summary.moving_axes == 0) {
        std::fprintf(
            ctx.out,
            "plot: nothing moved since the last plot; wrote %s, empty (t %.3f s to %.3f s)\n",
            shown.c_str(), summary.start, summary.end);
        // A record without motion is still a success: the file exists and says so itself.
        return Outcome::Ok;
    }
    std::fprintf(ctx.out, "plot: wrote %s (%d moving %s, %d XY %s, t %.3f s to %.3f s)\n",
                 shown.c_str(), summary.moving_axes, summary.moving_axes == 1 ? "axis" : "axes",
                 summary.xy_paths, summary.xy_paths == 1 ? "path" : "paths", summary.start,
                 summary.end);
    return Outcome::Ok;
}

}  // namespace kmc::console
