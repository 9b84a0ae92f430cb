/*
 * Sums leaf dates and progress up the outline into one RollUp for each task with children. roll_up
 * calls outline_cycle first, which throws on a parent index out of range and finds loops; the
 * later walks up the parents rely on this to stay in bounds and to end. Depths then give an order
 * in which each task's sum is complete before it is added to its parent's.
 */
#include "schedule/Outline.h"

#include <algorithm>
#include <stdexcept>

namespace gantt::schedule {

std::optional<TaskIndex> outline_cycle(std::span<const OutlineTask> tasks) {
    // 0: not seen, 1: on the chain being walked, 2: known to reach the top.
    std::vector<std::uint8_t> state(tasks.size(), 0);
    std::vector<TaskIndex> chain;
    for (TaskIndex t = 0; t < tasks.size(); ++t) {
        chain.clear();
        TaskIndex at = t;
        while (at != OutlineTask::kNoParent && state[at] == 0) {
            state[at] = 1;
            chain.push_back(at);
            at = tasks[at].parent;
            if (at != OutlineTask::kNoParent && at >= tasks.size()) {
                throw std::out_of_range("上级任务不存在");
            }
        }
        // Earlier chains are all at 2 by now, so a 1 belongs to this walk. The result is where the
        // loop closes, not where the walk began: if 0 has parent 1, and 1 and 2 are each other's
        // parents, it is 1.
        if (at != OutlineTask::kNoParent && state[at] == 1) return at;
        for (const TaskIndex c : chain) state[c] = 2;
    }
    return std::nullopt;
}

std::vector<RollUp> roll_up(std::span<const OutlineTask> tasks, const WorkingCalendar& calendar) {
    if (outline_cycle(tasks)) throw std::invalid_argument("outline has a cycle");
    const std::size_t n = tasks.size();
    // Depth of each task, so that children are summed before their parents.
    std::vector<std::uint32_t> depth(n, 0);
    std::vector<bool> has_children(n, false);
    for (TaskIndex t = 0; t < n; ++t) {
        if (tasks[t].parent != OutlineTask::kNoParent) has_children[tasks[t].parent] = true;
    }
    // Each chain is walked up to the first task whose depth is known.
    std::vector<bool> known(n, false);
    std::vector<TaskIndex> chain;
    for (TaskIndex t = 0; t < n; ++t) {
        chain.clear();
        TaskIndex at = t;
        while (at != OutlineTask::kNoParent && !known[at]) {
            chain.push_back(at);
            at = tasks[at].parent;
        }
        // The last task on the chain is the highest, so depths are handed out from the back,
        // starting one below the known task or at 0 for a top task.
        std::uint32_t d = at == OutlineTask::kNoParent ? 0 : depth[at] + 1;
        for (auto c = chain.rbegin(); c != chain.rend(); ++c, ++d) {
            depth[*c] = d;
            known[*c] = true;
        }
    }
    std::vector<TaskIndex> deepest_first(n);
    for (TaskIndex t = 0; t < n; ++t) deepest_first[t] = t;
    std::stable_sort(deepest_first.begin(), deepest_first.end(),
                     [&](TaskIndex a, TaskIndex b) { return depth[a] > depth[b]; });

    struct Sum {
        Day start = 0, end = 0;
        bool any = false;
        double weighted = 0, weight = 0, plain = 0;
        std::int64_t leaves = 0;
    };
    std::vector<Sum> sums(n);
    for (const TaskIndex t : deepest_first) {
        Sum& own = sums[t];
        // Only leaves contribute values of their own; the dates and progress stored on a task with
        // children are ignored.
        if (!has_children[t]) {
            const OutlineTask& leaf = tasks[t];
            // A leaf lying wholly on days off still weighs 1. A milestone weighs 0, yet its dates
            // widen the span and its progress goes into `plain`.
            const double weight =
                leaf.milestone ? 0.0 : std::max(1, calendar.working_days(leaf.start, leaf.end));
            own = {leaf.start, std::max(leaf.start, leaf.end),     true, weight * leaf.progress,
                   weight,     static_cast<double>(leaf.progress), 1};
        }
        const auto parent = tasks[t].parent;
        if (parent == OutlineTask::kNoParent || !own.any) continue;
        Sum& up = sums[parent];
        up.start = up.any ? std::min(up.start, own.start) : own.start;
        up.end = up.any ? std::max(up.end, own.end) : own.end;
        up.any = true;
        up.weighted += own.weighted;
        up.weight += own.weight;
        up.plain += own.plain;
        up.leaves += own.leaves;
    }
    std::vector<RollUp> out;
    for (TaskIndex t = 0; t < n; ++t) {
        if (!has_children[t]) continue;
        const Sum& s = sums[t];
        // Leaves of 3 days at 50 and 1 day at 100 give 250 / 4 = 62.5, shown as 63. With
        // milestones alone the weight is 0 and the plain mean is used; `leaves` is at least 1,
        // since without cycles every summary has a leaf below it.
        const double mean = s.weight > 0 ? s.weighted / s.weight : s.plain / s.leaves;
        out.push_back({t, s.start, s.end, static_cast<int>(mean + 0.5)});
    }
    return out;
}

}  // namespace gantt::schedule
