#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gantt::exchange {

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;

    // Exactly YYYY-MM-DD, a real calendar day.
    static std::optional<CalendarDate> parse_iso(std::string_view text);
    // YYYY-MM-DD or YYYY/M/D (one or two digit month and day), a real calendar day.
    static std::optional<CalendarDate> parse_loose(std::string_view text);
    // A spreadsheet serial day number (fraction = time of day, ignored).
    static std::optional<CalendarDate> from_serial(double serial, bool date1904 = false);

    std::string iso() const;
    bool operator==(const CalendarDate&) const = default;
};

}  // namespace gantt::exchange
