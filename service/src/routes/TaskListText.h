#pragma once

#include <cstdint>
#include <string>

#include "storage/Connection.h"

namespace gantt {

// A project's tasks as the JSON array the task list sends and a baseline
// keeps, written as the rows are read. Call inside a transaction.
std::string task_list_text(Connection& db, std::int64_t project_id);

}  // namespace gantt
