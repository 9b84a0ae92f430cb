/*
 * Builds calendar dates from text or spreadsheet serials and writes them back as ISO text. Both
 * text parsers go through parse_with, which yields a value only for a real day. from_serial turns
 * a serial into days since 1970-01-01 and leaves the calendar arithmetic to civil_from_days.
 */
#include "CalendarDate.h"

#include <cmath>
#include <cstdio>

#include "records/RecordRules.h"

namespace gantt::exchange {
namespace {

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
CalendarDate civil_from_days(long long z) {
    // Shifts the count to start at 0000-03-01, so a leap day falls at the end of its year. For z =
    // 0 the steps give era 4, yoe 369, doy 306 and mp 10, hence 1970-01-01.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), m, d};
}

// Reads 1..max_digits decimal digits at pos; advances pos.
std::optional<int> read_number(std::string_view text, size_t& pos, size_t min_digits,
                               size_t max_digits) {
    size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos - start < min_digits) return std::nullopt;
    return value;
}

std::optional<CalendarDate> parse_with(std::string_view text, char sep, size_t min_md_digits) {
    size_t pos = 0;
    auto y = read_number(text, pos, 4, 4);
    // The bounds test must precede text[pos++], which also steps over the separator. A five-digit
    // year fails here, since read_number stops after four digits.
    if (!y || pos >= text.size() || text[pos++] != sep) return std::nullopt;
    auto m = read_number(text, pos, min_md_digits, 2);
    if (!m || pos >= text.size() || text[pos++] != sep) return std::nullopt;
    auto d = read_number(text, pos, min_md_digits, 2);
    if (!d || pos != text.size() || !is_real_day(*y, *m, *d)) return std::nullopt;
    return CalendarDate{*y, *m, *d};
}

}  // namespace

std::optional<CalendarDate> CalendarDate::parse_iso(std::string_view text) {
    if (!is_calendar_date(text)) return std::nullopt;
    return parse_with(text, '-', 2);
}

std::optional<CalendarDate> CalendarDate::parse_loose(std::string_view text) {
    if (auto d = parse_with(text, '-', 2)) return d;
    // 2024/3/5 passes here, while 2024-3-5 is refused because dashes need two-digit parts.
    return parse_with(text, '/', 1);
}

std::optional<CalendarDate> CalendarDate::from_serial(double serial, bool date1904) {
    // NaN and infinity are rejected first, because converting them to an integer is undefined.
    if (!std::isfinite(serial) || serial < (date1904 ? 0 : 1) || serial >= 2958466) {
        return std::nullopt;
    }
    long long days = static_cast<long long>(std::floor(serial));
    if (date1904) {
        days += 1462;  // 1904-01-01 is serial 1462 in the 1900 system
    } else if (days == 60) {
        return std::nullopt;  // 1900-02-29 exists only in the 1900 system's legacy quirk
    } else if (days < 60) {
        // Serial 59 becomes 60, and 60 - 25569 = -25509 is 1900-02-28.
        days += 1;  // before the phantom leap day the offset is one less
    }
    // Serial 61 is 1900-03-01; 1899-12-30 is 25569 days before 1970-01-01.
    return civil_from_days(days - 25569);
}

std::string CalendarDate::iso() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

}  // namespace gantt::exchange
