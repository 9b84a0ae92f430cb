#include "util/Validation.h"

#include <array>

namespace gantt {

namespace {

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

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

bool is_calendar_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const auto year_text = text.substr(0, 4), month_text = text.substr(5, 2),
               day_text = text.substr(8, 2);
    if (!all_digits(year_text) || !all_digits(month_text) || !all_digits(day_text)) return false;
    const int year = to_int(year_text), month = to_int(month_text), day = to_int(day_text);
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    static constexpr std::array<int, 12> days_in_month{31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
    const int last = month == 2 && is_leap_year(year) ? 29 : days_in_month[month - 1];
    return day <= last;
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

bool is_task_status(std::string_view text) {
    return text == "not_started" || text == "in_progress" || text == "completed" ||
           text == "delayed";
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace gantt
