#pragma once

#include <cstdint>
#include <string_view>

namespace gantt {

// The forms a stored record's fields must take, whichever way the record
// arrives. Each caller words its own message around a refusal, except where a
// rule's message is fixed below.

// A real calendar day, year 0001 to 9999.
bool is_real_day(int year, int month, int day);

// A real calendar day written exactly YYYY-MM-DD.
bool is_calendar_date(std::string_view text);

// "#" followed by exactly six hexadecimal digits.
bool is_colour(std::string_view text);

// Empty, or only white space (ASCII, no-break space and the ideographic space).
bool is_blank(std::string_view text);

// A task's progress: a whole percentage from 0 to 100.
bool is_progress(std::int64_t value);

// Whether a task ending on `end_date` ends before it starts on `start_date`
// (both calendar dates). A one-day task starts and ends on the same day.
bool ends_before_start(std::string_view start_date, std::string_view end_date);
inline constexpr std::string_view kEndsBeforeStart = "结束日期不能早于开始日期";

}  // namespace gantt
