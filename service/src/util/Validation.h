#pragma once

#include <string_view>

namespace gantt {

// Pure checks of the text formats that the protocol fixes.

// A real calendar day written YYYY-MM-DD (years 0001 to 9999).
bool is_calendar_date(std::string_view text);

// "#" followed by exactly six hexadecimal digits.
bool is_colour(std::string_view text);

// Empty, or only white space (ASCII, no-break space and the ideographic space).
bool is_blank(std::string_view text);

// One of the four stored task statuses.
bool is_task_status(std::string_view text);

// Number of code points in valid UTF-8 text.
std::size_t utf8_length(std::string_view text);

}  // namespace gantt
