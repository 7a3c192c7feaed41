// A strict check that a text is a well-formed XML document, and the
// elements it holds, for the tests of the SVG plots.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kmc::console::test {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

// Empty when `text` is well-formed; otherwise what is wrong and where.
// Every element met is appended to `elements`, in document order.
std::string check_xml(const std::string& text, std::vector<Element>& elements);

}  // namespace kmc::console::test
