#pragma once

#include <optional>
#include <vector>

#include "storage/Connection.h"
#include "storage/Project.h"

namespace gantt {

// Projects, with their task counts. Callers own the transaction.
class ProjectStore {
public:
    explicit ProjectStore(Connection& db) : db_(db) {}

    // Newest first.
    std::vector<Project> list();
    std::optional<Project> find(std::int64_t id);
    bool exists(std::int64_t id);
    // Whether the project's dates follow its links and calendar (false for
    // a project that does not exist).
    bool auto_schedule(std::int64_t id);
    void set_auto_schedule(std::int64_t id, bool on);
    // Stores `project` (its id, task_count and auto_schedule are ignored) and answers it as stored.
    Project create(const Project& project);

private:
    Connection& db_;
};

}  // namespace gantt
