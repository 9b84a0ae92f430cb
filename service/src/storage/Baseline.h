#pragma once

#include <cstdint>
#include <string>

namespace gantt {

// A saved plan version. `snapshot_json` is the JSON array of the project's
// task records at the moment of saving, kept as written.
struct Baseline {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    std::string name;
    std::string created_at;  // ISO 8601, UTC
    std::string snapshot_json;
};

}  // namespace gantt
