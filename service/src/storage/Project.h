#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gantt {

struct Project {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::string color;
    std::string created_at;  // ISO 8601, UTC
    std::int64_t task_count = 0;
    bool auto_schedule = false;  // dates follow links and the calendar
    std::int64_t version = 1;    // raised on every change of the row
    std::int64_t revision = 0;   // the project's latest change set
};

}  // namespace gantt
