#pragma once

#include <span>
#include <string>
#include <vector>

#include "schedule/Plan.h"

namespace gantt::schedule {

// The links of a plan as flat adjacency lists by task index, with one
// topological order. Built once per set of links; every pass reuses it.
class LinkGraph {
public:
    // std::out_of_range when a link names a task beyond `task_count`.
    LinkGraph(std::size_t task_count, std::span<const PlanLink> links);

    // Tasks on one cycle of links in link order, the first repeated at the
    // end (A, B, A); empty when the links form none. While there is a cycle
    // `order()` leaves out the tasks on or after cycles.
    const std::vector<TaskIndex>& cycle() const { return cycle_; }

    // Every task after all of its predecessors.
    std::span<const TaskIndex> order() const { return order_; }
    // Position of a task in `order()`.
    std::uint32_t rank(TaskIndex task) const { return rank_[task]; }

    // Indices into the plan's links ending at / starting from a task.
    std::span<const std::uint32_t> incoming(TaskIndex task) const {
        return {in_links_.data() + in_begin_[task], in_links_.data() + in_begin_[task + 1]};
    }
    std::span<const std::uint32_t> outgoing(TaskIndex task) const {
        return {out_links_.data() + out_begin_[task], out_links_.data() + out_begin_[task + 1]};
    }

    std::size_t task_count() const { return rank_.size(); }

private:
    std::vector<std::uint32_t> in_begin_, in_links_;
    std::vector<std::uint32_t> out_begin_, out_links_;
    std::vector<TaskIndex> order_;
    std::vector<std::uint32_t> rank_;
    std::vector<TaskIndex> cycle_;
};

// "形成循环依赖: A → B → A" for a cycle of LinkGraph::cycle().
std::string cycle_message(const std::vector<PlanTask>& tasks, const std::vector<TaskIndex>& cycle);

}  // namespace gantt::schedule
