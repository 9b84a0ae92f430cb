/*
 * Converts between calendar dates and plain day numbers, and between day numbers and their text
 * form. Both conversions count years from 1 March, which puts the leap day at the end of a year
 * and lets one formula serve the month lengths. Parsing refuses dates that do not exist before it
 * converts them.
 */
#include "schedule/Day.h"

#include <array>
#include <cstdio>

namespace gantt::schedule {

namespace {

struct Civil {
    int year;
    int month;
    int day;
};

// Civil date of a day number, by whole 400-year eras of 146,097 days.
Civil civil_from_day(Day day) {
    const std::int64_t z = std::int64_t{day} + 719468;
    // Rounds down for negative values too: z = -1 gives era -1 and day 146096 of it, where plain
    // division would give era 0.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0. Day 0 has doy 306, so mp is 10, which maps to January, and the
    // year goes up by one to 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const auto y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
    return {y, static_cast<int>(m), static_cast<int>(d)};
}

bool is_leap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int days_in_month(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, or the index leaves the table.
    return month == 2 && is_leap(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

}  // namespace

int weekday(Day day) {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    const int shifted = (day + 3) % 7;
    // The remainder of a negative number is negative in C++: day -4 gives -1, which becomes 6, a
    // Sunday.
    return shifted < 0 ? shifted + 7 : shifted;
}

Day day_from_civil(int year, int month, int day_of_month) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const auto mp = static_cast<unsigned>(month > 2 ? month - 3 : month + 9);
    // For 2024-02-29 the year counts as 2023, mp is 11 and doy 337 + 29 - 1 = 365; the result is
    // day 19782.
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(day_of_month) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<Day>(era * 146097 + static_cast<int>(doe) - 719468);
}

std::optional<Day> parse_day(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            // A non-digit yields -1, which the range checks below refuse.
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    // The month is checked before days_in_month is called, which relies on it.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
        return std::nullopt;
    }
    return day_from_civil(year, month, day);
}

std::string format_day(Day day) {
    const Civil civil = civil_from_day(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
    return text;
}

}  // namespace gantt::schedule
