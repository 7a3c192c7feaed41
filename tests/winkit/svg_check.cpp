// Checks a plot written by the console: a well-formed SVG document with a
// speed curve for each of the given axes and one path in the plane.
//   svg_check FILE AXIS...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xml_check.h"

int main(int argc, char** argv) {
    using kmc::console::test::Element;
    if (argc < 2) {
        std::printf("usage: svg_check FILE AXIS...\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<Element> elements;
    const std::string error = kmc::console::test::check_xml(text.str(), elements);
    if (!file || !error.empty() || elements.empty() || elements[0].name != "svg") {
        std::printf("FAILED: %s is not an SVG document: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<std::string> speed_axes;
    int xy = 0;
    for (const Element& e : elements) {
        if (e.name != "path") continue;
        const auto cls = e.attributes.find("class");
        if (cls == e.attributes.end()) continue;
        if (cls->second == "speed" && e.attributes.count("data-axis"))
            speed_axes.push_back(e.attributes.at("data-axis"));
        xy += cls->second == "xy" ? 1 : 0;
    }
    const std::vector<std::string> expected(argv + 2, argv + argc);
    if (speed_axes != expected || xy != 1) {
        std::printf("FAILED: %s: %zu speed curves, %d paths in the plane\n", argv[1],
                    speed_axes.size(), xy);
        return 1;
    }
    std::printf("%s: an SVG plot of %zu axes\n", argv[1], speed_axes.size());
    return 0;
}
