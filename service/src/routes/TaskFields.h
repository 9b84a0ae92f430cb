#pragma once

#include "http/JsonBody.h"
#include "storage/Task.h"

namespace gantt {

// Copies the task fields present in `body` onto `task`, checking each one's
// form and, when a date is given, that the task does not end before it starts;
// throws ApiError 400 naming the first bad field. Links and assignees
// are checked against the project by the caller. `id`, `project_id` and
// `assignee_name` are not task fields here and are left alone.
void apply_task_fields(const JsonBody& body, Task& task);

// As above for a new task, which must name its name and both dates.
Task new_task_from(const JsonBody& body, std::int64_t project_id);

}  // namespace gantt
