#pragma once

#include <SQLiteCpp/Database.h>

#include "storage/Task.h"

namespace gantt {

// Throws ApiError 404 unless the project exists.
void require_project(SQLite::Database& db, std::int64_t project_id);

// Throws ApiError 400 unless the task's predecessors and assignee belong to
// its own project (and it does not precede itself).
void check_task_references(SQLite::Database& db, const Task& task);

}  // namespace gantt
