/*
 * Moves tasks to where their links put them and measures how stored dates stand against the links.
 * Dates become working-day indices, the arithmetic is done on those, and cascade turns the results
 * back into days. cascade takes tasks from a heap in topological rank, and reschedule is the same
 * pass started from every task. violated_links and total_float read only the dates in the plan, so
 * placements must be written back before these can reflect them. critical_tasks works on the
 * result of total_float.
 */
#include "schedule/Scheduler.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "schedule/SummaryLinks.h"

namespace gantt::schedule {

namespace {

// A task's start and finish as working-day indices: the start is the
// beginning of its first working day, the finish the end of its last (the
// beginning of the next), so the finish minus the start is its span.
struct Moments {
    std::int64_t start = 0;
    std::int64_t finish = 0;

    bool operator==(const Moments&) const = default;
};

// The finish is taken from the day after the inclusive end. The span is forced to at least 1, even
// if the stored dates cover no working day or the end precedes the start.
Moments moments_of(const PlanTask& task, const WorkingCalendar& calendar) {
    const std::int64_t start = calendar.index_of(task.start);
    if (task.milestone) return {start, start + 1};
    return {start, std::max(start + 1, calendar.index_of(task.end + 1))};
}

// The earliest start a link allows a successor spanning `span` working days.
std::int64_t earliest_start(const PlanLink& link, const Moments& predecessor, std::int64_t span) {
    // FF and SF bind the finish, so the span is taken off to get a start. For a predecessor with
    // start 4 and finish 9, lag 2 and span 3, FS gives 11, SS 6, FF 8 and SF 3.
    switch (link.type) {
        case LinkType::FS:
            return predecessor.finish + link.lag;
        case LinkType::SS:
            return predecessor.start + link.lag;
        case LinkType::FF:
            return predecessor.finish + link.lag - span;
        case LinkType::SF:
            return predecessor.start + link.lag - span;
    }
    return predecessor.finish + link.lag;
}

void require_acyclic(const Plan& plan, const LinkGraph& graph) {
    // With a cycle, some ranks would not be positions in order(), which cascade indexes by rank.
    // Only the task count is compared, so the caller must see to it that the graph was built from
    // this plan's links.
    if (graph.task_count() != plan.tasks.size() || !graph.cycle().empty()) {
        throw std::invalid_argument("scheduling needs the acyclic link graph of the plan");
    }
}

}  // namespace

std::vector<Placement> cascade(const Plan& plan, const LinkGraph& graph,
                               std::span<const TaskIndex> changed) {
    require_acyclic(plan, graph);
    const WorkingCalendar& calendar = plan.calendar;
    const std::size_t n = plan.tasks.size();

    // kQueued is never cleared, so a task is placed at most once. Once is enough, because
    // successors rank higher than the task that queues them.
    enum : std::uint8_t { kQueued = 1, kPlaced = 2, kChanged = 4 };
    std::vector<std::uint8_t> state(n, 0);
    std::vector<Moments> placed(n);  // valid where kPlaced
    // Queued tasks by rank, smallest first: a task is placed after every
    // predecessor that the cascade reaches.
    std::vector<std::uint32_t> queue;
    const auto enqueue = [&](TaskIndex task) {
        if (state[task] & kQueued) return;
        state[task] |= kQueued;
        queue.push_back(graph.rank(task));
        std::push_heap(queue.begin(), queue.end(), std::greater<>());
    };
    // kChanged makes a task pass its position on to its successors even if its own dates stay the
    // same.
    const auto mark_changed = [&](TaskIndex task) {
        state[task] |= kChanged;
        enqueue(task);
    };
    const Children tree(plan.tasks);
    // A summary spans its children, wherever the cascade has put them.
    const auto span_of_children = [&](TaskIndex summary) {
        // Starting values for min and max, which the first child replaces; call this only for a
        // task that has children. A child not yet placed counts with its stored dates, so children
        // the cascade moves must rank before their summary.
        Moments span{std::numeric_limits<std::int64_t>::max(),
                     std::numeric_limits<std::int64_t>::min()};
        for (const TaskIndex c : tree.of(summary)) {
            const Moments m =
                (state[c] & kPlaced) ? placed[c] : moments_of(plan.tasks[c], calendar);
            span = {std::min(span.start, m.start), std::max(span.finish, m.finish)};
        }
        return span;
    };
    for (const TaskIndex task : changed) {
        if (task >= n) throw std::out_of_range("变更指向不存在的任务");
        mark_changed(task);
        // Leaves below a changed summary may have gained or lost the links
        // that bind its subtree.
        if (!tree.any(task)) continue;
        // Summaries in between are only walked through; their leaves are marked. Parents must form
        // a forest, or this walk would not end.
        std::vector<TaskIndex> below{task};
        while (!below.empty()) {
            const TaskIndex at = below.back();
            below.pop_back();
            if (!tree.any(at)) mark_changed(at);
            const auto kids = tree.of(at);
            below.insert(below.end(), kids.begin(), kids.end());
        }
    }
    // A summary whose stored span is no longer its children's (one lost a
    // child, say) passes its new span on.
    for (TaskIndex t = 0; t < n; ++t) {
        // Nothing is placed yet, so this compares stored dates with stored dates.
        if (tree.any(t) && span_of_children(t) != moments_of(plan.tasks[t], calendar)) {
            mark_changed(t);
        }
    }

    std::vector<Placement> moved;
    while (!queue.empty()) {
        std::pop_heap(queue.begin(), queue.end(), std::greater<>());
        // The heap holds ranks, and order() maps a rank back to its task.
        const TaskIndex t = graph.order()[queue.back()];
        queue.pop_back();
        const PlanTask& task = plan.tasks[t];
        const Moments before = moments_of(task, calendar);
        Moments after = before;
        // Comes before the manual test, so a summary follows its children even when flagged
        // manual. It yields no Placement, but its new span still reaches its successors through
        // `placed`.
        if (tree.any(t)) {
            after = span_of_children(t);
        } else if (!task.manual) {
            const std::int64_t span = before.finish - before.start;
            // Starts from not_before and not from the current start, so a task can move earlier
            // once a link is removed or relaxed.
            std::int64_t start = calendar.index_of(task.not_before);
            for (const std::uint32_t l : graph.incoming(t)) {
                const PlanLink& link = plan.links[l];
                const TaskIndex p = link.predecessor;
                const Moments predecessor =
                    (state[p] & kPlaced) ? placed[p] : moments_of(plan.tasks[p], calendar);
                start = std::max(start, earliest_start(link, predecessor, span));
            }
            after = {start, start + span};
            // The finish index is exclusive: start 10 with span 3 finishes at 13, and the last day
            // is the one at index 12.
            const Day first = calendar.day_at(start);
            const Day last = task.milestone ? first : calendar.day_at(after.finish - 1);
            // Compared as days, because a stored date on a day off can share its index with a
            // working day and still has to move.
            if (first != task.start || last != task.end) moved.push_back({t, first, last});
        }
        placed[t] = after;
        state[t] |= kPlaced;
        // The cascade stops at a task that did not move, unless its own data changed.
        if (after != before || (state[t] & kChanged)) {
            for (const std::uint32_t l : graph.outgoing(t)) enqueue(plan.links[l].successor);
        }
    }
    return moved;
}

std::vector<Placement> reschedule(const Plan& plan, const LinkGraph& graph) {
    require_acyclic(plan, graph);
    return cascade(plan, graph, graph.order());
}

std::vector<std::uint32_t> violated_links(const Plan& plan) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t l = 0; l < plan.links.size(); ++l) {
        const PlanLink& link = plan.links[l];
        // No graph has checked the links here, so at() throws on an index out of range.
        const Moments p = moments_of(plan.tasks.at(link.predecessor), plan.calendar);
        const Moments s = moments_of(plan.tasks.at(link.successor), plan.calendar);
        // Testing the start suffices for FF and SF too, since start and finish differ by the same
        // span on both sides.
        if (s.start < earliest_start(link, p, s.finish - s.start)) out.push_back(l);
    }
    return out;
}

std::vector<int> total_float(const Plan& plan, const LinkGraph& graph) {
    require_acyclic(plan, graph);
    const std::size_t n = plan.tasks.size();
    std::vector<Moments> early(n);
    std::int64_t plan_finish = std::numeric_limits<std::int64_t>::min();
    for (std::size_t t = 0; t < n; ++t) {
        early[t] = moments_of(plan.tasks[t], plan.calendar);
        plan_finish = std::max(plan_finish, early[t].finish);
    }

    // Latest finishes, successors before predecessors.
    std::vector<std::int64_t> late_finish(n, plan_finish);
    std::vector<int> out(n);
    const auto order = graph.order();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const TaskIndex t = *it;
        const std::int64_t span = early[t].finish - early[t].start;
        // The plan's finish caps the result, so a negative lag cannot let a task run past it.
        std::int64_t latest = plan_finish;
        for (const std::uint32_t l : graph.outgoing(t)) {
            const PlanLink& link = plan.links[l];
            const TaskIndex s = link.successor;
            const std::int64_t s_finish = late_finish[s];
            // Reverse order means the successor's latest finish is already final. If that is 20
            // and its span 4, it starts at 16 at the latest; FS with lag 2 then lets this task
            // finish by 14, and a present finish of 11 leaves a float of 3.
            const std::int64_t s_start = s_finish - (early[s].finish - early[s].start);
            switch (link.type) {
                case LinkType::FS:
                    latest = std::min(latest, s_start - link.lag);
                    break;
                case LinkType::SS:
                    // SS and SF limit this task's start, so its span is added to get a finish.
                    latest = std::min(latest, s_start - link.lag + span);
                    break;
                case LinkType::FF:
                    latest = std::min(latest, s_finish - link.lag);
                    break;
                case LinkType::SF:
                    latest = std::min(latest, s_finish - link.lag + span);
                    break;
            }
        }
        late_finish[t] = latest;
        out[t] = static_cast<int>(latest - early[t].finish);
    }
    return out;
}

std::vector<TaskIndex> critical_tasks(std::span<const int> total_float) {
    std::vector<TaskIndex> out;
    for (TaskIndex t = 0; t < total_float.size(); ++t) {
        // Negative float counts as well: such a task is already later than its links allow.
        if (total_float[t] <= 0) out.push_back(t);
    }
    return out;
}

}  // namespace gantt::schedule
