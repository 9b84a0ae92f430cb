#pragma once

#include <cstdint>

#include "schedule/WorkingCalendar.h"
#include "storage/Connection.h"

namespace gantt {

// A project's working calendar as stored: a project that never set one works
// every day.
struct ProjectCalendar {
    std::uint8_t working_weekdays = schedule::WorkingCalendar::kEveryDay;
    std::vector<schedule::CalendarException> exceptions;  // by day, one per day
};

class CalendarStore {
public:
    explicit CalendarStore(Connection& db) : db_(db) {}

    ProjectCalendar find(std::int64_t project_id);
    // The same as the rules read it.
    schedule::WorkingCalendar working_calendar(std::int64_t project_id);
    // Replaces the project's calendar as a whole.
    void save(std::int64_t project_id, const ProjectCalendar& calendar);

private:
    Connection& db_;
};

}  // namespace gantt
