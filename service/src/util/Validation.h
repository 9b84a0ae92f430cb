#pragma once

#include <cstddef>
#include <string_view>

namespace gantt {

// Number of code points in valid UTF-8 text.
std::size_t utf8_length(std::string_view text);

}  // namespace gantt
