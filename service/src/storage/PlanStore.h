#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "schedule/Plan.h"
#include "storage/Connection.h"

namespace gantt {

// A project's tasks, links and calendar as the scheduling engine sees them,
// with the stored id of each task by its index in the plan.
struct ProjectPlan {
    schedule::Plan plan;
    std::vector<std::int64_t> ids;
    std::unordered_map<std::int64_t, schedule::TaskIndex> index;
};

// Reads plans and writes back the dates the engine chose. Callers own the
// transaction: a plan is read, scheduled and written in one.
class PlanStore {
public:
    explicit PlanStore(Connection& db) : db_(db) {}

    ProjectPlan load(std::int64_t project_id);
    // Stores the new dates of each placed task; one without a stored "not
    // before" date gets its old start as that date.
    void place(const ProjectPlan& plan, std::span<const schedule::Placement> placements);

private:
    Connection& db_;
};

}  // namespace gantt
