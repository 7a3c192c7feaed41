// The files of the panel's page, built into the program (embed.cmake).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace kmc::panel {

struct Asset {
    std::string_view path;  // "/panel.js"
    std::string_view type;  // its Content-Type
    std::string_view etag;  // a quoted strong entity tag
    const unsigned char* data;
    std::size_t size;
};

// Every file of the page.
std::span<const Asset> assets();

}  // namespace kmc::panel
