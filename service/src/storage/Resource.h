#pragma once

#include <cstdint>
#include <string>

namespace gantt {

// A person who can be assigned to tasks.
struct Resource {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    std::string name;
    std::string role;
    std::int64_t version = 1;
};

}  // namespace gantt
