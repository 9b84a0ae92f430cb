#pragma once

#include "storage/Connection.h"
#include "storage/Task.h"

namespace gantt {

// Throws ApiError 404 unless the project exists.
void require_project(Connection& db, std::int64_t project_id);

// Throws ApiError 400 unless the task's predecessors and assignee belong to
// its own project (and it does not precede itself).
void check_task_references(Connection& db, const Task& task);

// Throws ApiError 400 unless `parent_id` is a task of the project and, when
// `moving` names a task, lies outside that task's subtree.
void require_parent(Connection& db, std::int64_t project_id, std::int64_t parent_id,
                    std::int64_t moving);

}  // namespace gantt
