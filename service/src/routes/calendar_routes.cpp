/*
 * Reads and replaces a project's working calendar, and turns an iCalendar text into exceptions
 * without storing them. A calendar is a bit mask of weekdays plus a list of exception dates, and
 * calendar_of() checks the whole body before the transaction opens. Replacing it follows a fixed
 * order: durations are noted, the new calendar is saved, and the tasks are placed again, all
 * within one ChangeSet and one transaction.
 */
#include <set>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "routes/ChangeSet.h"
#include "routes/Rescheduling.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "schedule/IcsExceptions.h"
#include "storage/CalendarStore.h"
#include "storage/Transaction.h"

namespace gantt {

namespace {

using nlohmann::json;

// Ten years of daily exceptions: far more than any plan's holidays.
constexpr std::size_t kMaxExceptions = 3660;

// Both the read and the replacement start their answer from this object, so a client gets the
// calendar in the same form from either.
json to_wire(std::int64_t project_id, const ProjectCalendar& calendar) {
    json out = calendar_to_wire(calendar);
    out["project_id"] = project_id;
    return out;
}

ProjectCalendar calendar_of(const JsonBody& body) {
    ProjectCalendar calendar;
    const json& raw = body.raw();
    const auto weekdays = raw.find("working_weekdays");
    if (weekdays == raw.end() || !weekdays->is_array()) {
        throw ApiError::bad_request("working_weekdays 应为 1（周一）到 7（周日）的整数数组");
    }
    // Cleared first because the loop only adds bits, so a day set by default would otherwise
    // survive.
    calendar.working_weekdays = 0;
    for (const auto& w : *weekdays) {
        if (!w.is_number_integer() || w.get<std::int64_t>() < 1 || w.get<std::int64_t>() > 7) {
            throw ApiError::bad_request("working_weekdays 应为 1（周一）到 7（周日）的整数数组");
        }
        // Bit 0 is Monday and bit 6 is Sunday: [1, 3] gives 1 | 4 = 5. A repeated weekday sets the
        // same bit again and changes nothing.
        calendar.working_weekdays |= static_cast<std::uint8_t>(1 << (w.get<int>() - 1));
    }
    // An empty array passes the loop and is refused here, even when the exceptions would name
    // working days.
    if (calendar.working_weekdays == 0) throw ApiError::bad_request("工作日历至少需要一个工作日");

    const auto exceptions = raw.find("exceptions");
    // Since the calendar is replaced as a whole, leaving `exceptions` out stores a calendar
    // without any; it does not keep the old ones.
    if (exceptions == raw.end() || exceptions->is_null()) return calendar;
    if (!exceptions->is_array()) {
        throw ApiError::bad_request("exceptions 应为数组，每项含 date 与 working");
    }
    if (exceptions->size() > kMaxExceptions) {
        throw ApiError::bad_request("例外日期过多（最多 " + std::to_string(kMaxExceptions) +
                                    " 个）");
    }
    // Duplicates are found by parsed day. Two entries for one date are refused even if they agree
    // on `working`.
    std::set<schedule::Day> seen;
    for (const auto& item : *exceptions) {
        const auto date = item.is_object() ? item.find("date") : item.end();
        const auto working = item.is_object() ? item.find("working") : item.end();
        if (!item.is_object() || date == item.end() || !date->is_string() ||
            working == item.end() || !working->is_boolean()) {
            throw ApiError::bad_request("exceptions 应为数组，每项含 date 与 working");
        }
        const auto text = date->get<std::string>();
        const auto day = schedule::parse_day(text);
        if (!day) throw ApiError::bad_request("例外日期无效「" + text + "」");
        if (!seen.insert(*day).second) throw ApiError::bad_request("例外日期重复: " + text);
        calendar.exceptions.push_back({*day, working->get<bool>()});
    }
    // Puts the list in date order whatever order the client sent. No two entries tie, as
    // duplicates were refused above.
    std::sort(calendar.exceptions.begin(), calendar.exceptions.end(),
              [](const auto& a, const auto& b) { return a.day < b.day; });
    return calendar;
}

}  // namespace

void register_calendar_routes(Router& router) {
    router.get(R"(/api/projects/(\d+)/calendar)", Router::Access::LoggedIn,
               [](RequestContext& context) {
                   const auto project_id = context.path_id("项目");
                   Transaction tx(context.db(), Transaction::Mode::Read);
                   require_project(context.db(), project_id);
                   const auto calendar = CalendarStore(context.db()).find(project_id);
                   tx.commit();
                   context.reply_json(to_wire(project_id, calendar));
               });

    // The whole calendar at once: one change of the project.
    router.put(R"(/api/projects/(\d+)/calendar)", Router::Access::LoggedIn,
               [](RequestContext& context) {
                   const auto project_id = context.path_id("项目");
                   const auto calendar = calendar_of(context.body());
                   Transaction tx(context.db());
                   require_project(context.db(), project_id);
                   ChangeSet change(context, project_id, "修改日历");
                   Rescheduling rescheduling(context.db(), project_id);
                   // Must come before save(). Take an automatic task from Monday to Friday, 5
                   // working days, and a new calendar that makes that Wednesday a day off: with 5
                   // days kept it ends on the following Monday, while counting after the save
                   // would find 4 and leave the end on Friday.
                   rescheduling.keep_durations();
                   CalendarStore(context.db()).save(project_id, calendar);
                   rescheduling.run_all();
                   // Built while the transaction is still open, because Rescheduling works inside
                   // it, but sent only after the commit.
                   auto answer = rescheduling.answer(to_wire(project_id, calendar).dump());
                   change.close();
                   tx.commit();
                   context.reply_json_text(std::move(answer));
               });

    // Reads the holidays and make-up days of an iCalendar text for the
    // calendar dialog to merge; nothing is stored.
    router.post("/api/calendar/ics", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto body = context.body();
        const auto read = schedule::parse_ics_exceptions(body.text("text", "日历文件内容"));
        // An error refuses the whole text; exceptions read before it are not returned.
        if (read.error) throw ApiError::bad_request(*read.error);
        context.reply_json({{"exceptions", exceptions_to_wire(read.exceptions)}});
    });
}

}  // namespace gantt
