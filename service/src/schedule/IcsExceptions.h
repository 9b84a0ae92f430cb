#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/WorkingCalendar.h"

namespace gantt::schedule {

// Calendar exceptions read from an iCalendar text, or why it could not be read.
struct IcsExceptions {
    std::vector<CalendarException> exceptions;  // in the order of the events
    std::optional<std::string> error;           // a message for the user
};

// Reads the all-day events of an iCalendar (.ics) text as exceptions: an
// event whose summary says 补班 or 上班 makes its days working days, every
// other all-day event makes them holidays. DTEND is exclusive; an event
// without it lasts one day. Events with a time of day are not holidays and
// are skipped.
IcsExceptions parse_ics_exceptions(std::string_view text);

}  // namespace gantt::schedule
