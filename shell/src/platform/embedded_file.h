#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace lumora::platform {

// A file compiled into the executable, named by its path relative to its folder
// ("index.html", "assets/app.js").
struct EmbeddedFile {
    std::string_view path;
    std::span<const std::byte> data;
};

}  // namespace lumora::platform
