#pragma once

#include <functional>

#include "http/JsonBody.h"
#include "schedule/WorkingCalendar.h"
#include "storage/Task.h"

namespace gantt {

// Copies the task fields present in `body` onto `task`, checking each one's
// form and, when a date is given, that the task does not end before it starts;
// throws ApiError 400 naming the first bad field. Links and assignees
// are checked against the project by the caller. `id`, `project_id` and
// `assignee_name` are not task fields here and are left alone.
//
// A `duration` in working days stands for the end date, counted on the
// project's calendar, which `calendar` reads only then. A write that places
// the task (gives its start) makes that start its "not before" date unless
// it names one.
using CalendarReader = std::function<schedule::WorkingCalendar()>;
void apply_task_fields(const JsonBody& body, Task& task, const CalendarReader& calendar);

// As above for a new task, which must name its name, start and end (or duration).
Task new_task_from(const JsonBody& body, std::int64_t project_id, const CalendarReader& calendar);

}  // namespace gantt
