#pragma once

#include <span>
#include <vector>

#include "schedule/Plan.h"

namespace gantt::schedule {

// Links that start or end at a summary task (one with children) act on its
// subtree. A link from a summary binds its successor to the summary's span,
// from the earliest start to the latest finish below it; a link into a
// summary binds every leaf below it, so that moving the predecessor moves the
// whole group.
//
// with_summary_links() gives the plan as the engine schedules it: each link
// into a summary replaced by the same link into each of its leaves, and each
// child joined to its parent by a finish-to-finish link, which orders a
// summary after its subtree (the cascade then spans it over its children). A
// plan without parents comes back as it was.
Plan with_summary_links(Plan plan);

// A link between a summary and a task of its own subtree (either way) could
// only ever wait on itself. The first one in link order, as a cycle for
// cycle_message(): predecessor, successor, predecessor; empty when none.
std::vector<TaskIndex> summary_link_cycle(const Plan& plan);

// Children of each task by index, flat: children[begin[t]..begin[t + 1]).
struct Children {
    std::vector<std::uint32_t> begin;
    std::vector<TaskIndex> children;

    explicit Children(const std::vector<PlanTask>& tasks);
    std::span<const TaskIndex> of(TaskIndex task) const {
        return {children.data() + begin[task], children.data() + begin[task + 1]};
    }
    bool any(TaskIndex task) const { return begin[task + 1] != begin[task]; }
};

}  // namespace gantt::schedule
