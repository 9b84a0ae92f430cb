/*
 * Rewrites a plan so that links touching summary tasks become links a plain task scheduler can
 * order. has_parents() lets flat plans through untouched, and summary_link_cycle() must find
 * nothing before anything is expanded. A Children index built from the parent fields then tells
 * leaves from summaries: links into a summary fan out to its leaves, and finish-to-finish links
 * from child to parent are appended last.
 */
#include "schedule/SummaryLinks.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace gantt::schedule {

namespace {

bool has_parents(const Plan& plan) {
    return std::any_of(plan.tasks.begin(), plan.tasks.end(),
                       [](const PlanTask& t) { return t.parent != PlanTask::kNoParent; });
}

// Whether `ancestor` is `task` or above it.
bool is_within(const std::vector<PlanTask>& tasks, TaskIndex task, TaskIndex ancestor) {
    // A chain longer than the plan has come round on itself.
    for (std::size_t steps = 0; task != PlanTask::kNoParent && steps <= tasks.size(); ++steps) {
        if (task == ancestor) return true;
        task = tasks.at(task).parent;
    }
    return false;
}

}  // namespace

Children::Children(const std::vector<PlanTask>& tasks) {
    const std::size_t n = tasks.size();
    // Counting sort by parent: counts go in one slot late, so the running sum turns them into
    // start offsets. With tasks 1 and 2 under task 0, begin goes from 0,2,0,0 to 0,2,2,2.
    begin.assign(n + 1, 0);
    for (const PlanTask& t : tasks) {
        if (t.parent == PlanTask::kNoParent) continue;
        if (t.parent >= n) throw std::out_of_range("上级任务不存在");
        ++begin[t.parent + 1];
    }
    for (std::size_t t = 0; t < n; ++t) begin[t + 1] += begin[t];
    children.resize(begin[n]);
    // A write cursor for each parent, leaving begin intact. Tasks are visited in ascending order,
    // so siblings end up in index order.
    std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
    for (TaskIndex t = 0; t < n; ++t) {
        if (tasks[t].parent != PlanTask::kNoParent) children[next[tasks[t].parent]++] = t;
    }
}

Plan with_summary_links(Plan plan) {
    if (!has_parents(plan)) return plan;
    // Must come before expansion: the child-to-parent links added below would close a loop with
    // such a link.
    if (!summary_link_cycle(plan).empty()) {
        throw std::invalid_argument("a link joins a summary to its own subtree");
    }
    const Children tree(plan.tasks);
    // The leaves below each summary that a link points into, found once.
    std::unordered_map<TaskIndex, std::vector<TaskIndex>> leaves_of;
    // The returned reference outlives later insertions, because unordered_map does not move its
    // elements.
    const auto leaves = [&](TaskIndex summary) -> const std::vector<TaskIndex>& {
        auto [found, fresh] = leaves_of.try_emplace(summary);
        if (!fresh) return found->second;
        std::vector<TaskIndex> stack{summary};
        // The walk stops after as many steps as there are tasks, should the
        // parents ever come round on themselves.
        for (std::size_t steps = 0; !stack.empty() && steps <= plan.tasks.size(); ++steps) {
            const TaskIndex at = stack.back();
            stack.pop_back();
            if (!tree.any(at)) found->second.push_back(at);
            const auto kids = tree.of(at);
            // Pushed in reverse so the stack pops children in index order.
            stack.insert(stack.end(), kids.rbegin(), kids.rend());
        }
        return found->second;
    };
    std::vector<PlanLink> links;
    links.reserve(plan.links.size() + plan.tasks.size());
    for (const PlanLink& link : plan.links) {
        if (!tree.any(link.successor)) {
            links.push_back(link);
            continue;
        }
        for (const TaskIndex leaf : leaves(link.successor)) {
            links.push_back({link.predecessor, leaf, link.type, link.lag});
        }
    }
    for (TaskIndex t = 0; t < plan.tasks.size(); ++t) {
        if (plan.tasks[t].parent != PlanTask::kNoParent) {
            links.push_back({t, plan.tasks[t].parent, LinkType::FF, 0});
        }
    }
    plan.links = std::move(links);
    return plan;
}

std::vector<TaskIndex> summary_link_cycle(const Plan& plan) {
    if (!has_parents(plan)) return {};
    for (const PlanLink& link : plan.links) {
        const TaskIndex p = link.predecessor;
        const TaskIndex s = link.successor;
        // Both directions are tested, since either end may be the summary. Equal ends are passed
        // over because is_within() counts a task as inside itself.
        if (p != s && (is_within(plan.tasks, p, s) || is_within(plan.tasks, s, p))) {
            return {p, s, p};
        }
    }
    return {};
}

}  // namespace gantt::schedule
