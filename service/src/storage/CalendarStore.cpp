/*
 * Stores a project's calendar as one weekday mask row plus one row per dated exception. Reading
 * starts from the defaults and overlays what is found; saving overwrites the mask, then deletes
 * and rewrites the exceptions. No transaction is opened here, so these writes land together only
 * inside the caller's.
 */
#include "storage/CalendarStore.h"

namespace gantt {

ProjectCalendar CalendarStore::find(std::int64_t project_id) {
    ProjectCalendar calendar;
    {
        auto query =
            db_.statement("SELECT working_weekdays FROM project_calendars WHERE project_id = ?");
        query.bind(1, project_id);
        // Without a row the mask keeps its default of every day worked.
        if (query.step()) calendar.working_weekdays = static_cast<std::uint8_t>(query.integer(0));
    }
    auto query = db_.statement(
        "SELECT day, working FROM calendar_exceptions WHERE project_id = ? ORDER BY day");
    query.bind(1, project_id);
    while (query.step()) {
        // Stored days were checked on the way in.
        calendar.exceptions.push_back({*schedule::parse_day(query.text(0)), query.integer(1) != 0});
    }
    return calendar;
}

schedule::WorkingCalendar CalendarStore::working_calendar(std::int64_t project_id) {
    const ProjectCalendar calendar = find(project_id);
    // The constructor throws std::invalid_argument when the mask has no weekday set.
    return {calendar.working_weekdays, calendar.exceptions};
}

void CalendarStore::save(std::int64_t project_id, const ProjectCalendar& calendar) {
    {
        auto upsert = db_.statement(
            "INSERT INTO project_calendars (project_id, working_weekdays) VALUES (?, ?)"
            " ON CONFLICT (project_id) DO UPDATE SET working_weekdays = excluded.working_weekdays");
        upsert.bind(1, project_id);
        upsert.bind(2, std::int64_t{calendar.working_weekdays});
        upsert.run();
    }
    {
        // Clearing first also drops exceptions that are absent from the new calendar.
        auto clear = db_.statement("DELETE FROM calendar_exceptions WHERE project_id = ?");
        clear.bind(1, project_id);
        clear.run();
    }
    auto insert = db_.statement(
        "INSERT INTO calendar_exceptions (project_id, day, working) VALUES (?, ?, ?)");
    for (const auto& exception : calendar.exceptions) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        insert.reset();
        insert.bind(1, project_id);
        insert.bind(2, schedule::format_day(exception.day));
        insert.bind(3, std::int64_t{exception.working ? 1 : 0});
        insert.run();
    }
}

}  // namespace gantt
