/*
 * Checks the form of single field values with plain character and number tests. Date text passes
 * three gates in turn: its shape, its digits, then the day it names; each gate lets the next one
 * index or convert without checks of its own. The result is only a yes or no, which leaves the
 * wording of a refusal to the caller.
 */
#include "records/RecordRules.h"

#include <array>

namespace gantt {

namespace {

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

// Expects text that has passed all_digits; with four digits at most the sum cannot overflow.
int to_int(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool is_real_day(int year, int month, int day) {
    static constexpr std::array<int, 12> kDaysInMonth{31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    // The month has to be in range before it serves as an index below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // February has 29 days in 2000 and 2024, but 28 in 1900.
    const int last = month == 2 && is_leap_year(year) ? 29 : kDaysInMonth[month - 1];
    return day <= last;
}

bool is_calendar_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const auto year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!all_digits(year) || !all_digits(month) || !all_digits(day)) return false;
    return is_real_day(to_int(year), to_int(month), to_int(day));
}

bool is_colour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (char c : text.substr(1)) {
        if (!is_hex(c)) return false;
    }
    return true;
}

bool is_blank(std::string_view text) {
    static constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    std::size_t i = 0;
    // substr shortens at the end of the text, so a cut-off multibyte space matches neither
    // constant and makes the text not blank.
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (text.substr(i, 2) == kNoBreakSpace) {
            i += 2;
        } else if (text.substr(i, 3) == kIdeographicSpace) {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool is_progress(std::int64_t value) {
    return value >= 0 && value <= 100;
}

bool ends_before_start(std::string_view start_date, std::string_view end_date) {
    // YYYY-MM-DD text sorts as the days do.
    return end_date < start_date;
}

}  // namespace gantt
