#pragma once

#include <string>
#include <string_view>

namespace gantt::exchange {

bool is_valid_utf8(std::string_view text);

// Width of text in a spreadsheet column, counting wide (CJK) characters twice.
size_t display_width(std::string_view utf8);

// At most max_chars code points, never cutting a character in half.
std::string truncate_code_points(std::string_view utf8, size_t max_chars);

std::string_view trim(std::string_view text);

}  // namespace gantt::exchange
