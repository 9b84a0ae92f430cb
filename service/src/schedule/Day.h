#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gantt::schedule {

// A calendar day as a whole number: days since 1970-01-01 (negative before).
// Days carry no time of day and no time zone, so arithmetic on them is plain
// integer arithmetic and never meets a clock change.
using Day = std::int32_t;

// Weekday of a day, 0 = Monday … 6 = Sunday.
int weekday(Day day);

// The day of a proleptic Gregorian date; month 1–12, day 1–31 (not checked).
Day day_from_civil(int year, int month, int day_of_month);

// "YYYY-MM-DD" of a real calendar date (years 0001 to 9999), or nothing.
std::optional<Day> parse_day(std::string_view text);

// "YYYY-MM-DD".
std::string format_day(Day day);

}  // namespace gantt::schedule
