/*
 * Indexes a plan's links by both ends and orders the tasks so that predecessors come first. The
 * constructor checks the links, fills both adjacency lists, then derives the order and the ranks
 * from them. Only if some task gets no rank does it walk back through unranked tasks to extract
 * one cycle. The lists hold positions in the link list, so they are meaningful only beside that
 * same list.
 */
#include "schedule/LinkGraph.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace gantt::schedule {

namespace {

constexpr std::uint32_t kUnordered = std::numeric_limits<std::uint32_t>::max();

// Flat adjacency: begin[t]..begin[t + 1] index `items` for task t.
void fill(std::size_t task_count, std::span<const PlanLink> links, bool by_successor,
          std::vector<std::uint32_t>& begin, std::vector<std::uint32_t>& items) {
    // Counts go one slot up, so that the running sum turns them into offsets. Successors 1, 0, 1
    // over two tasks count as 0, 1, 2, giving begin 0, 1, 3 and items 1, 0, 2; the links of one
    // task keep plan order.
    begin.assign(task_count + 1, 0);
    for (const PlanLink& link : links)
        ++begin[(by_successor ? link.successor : link.predecessor) + 1];
    for (std::size_t t = 0; t < task_count; ++t) begin[t + 1] += begin[t];
    items.resize(links.size());
    std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
    for (std::uint32_t i = 0; i < links.size(); ++i) {
        items[next[by_successor ? links[i].successor : links[i].predecessor]++] = i;
    }
}

}  // namespace

LinkGraph::LinkGraph(std::size_t task_count, std::span<const PlanLink> links) {
    if (links.size() >= kUnordered || task_count >= kUnordered) {
        throw std::out_of_range("计划过大");
    }
    // Must come before fill(), which indexes by both ends unchecked.
    for (const PlanLink& link : links) {
        if (link.predecessor >= task_count || link.successor >= task_count) {
            throw std::out_of_range("依赖指向不存在的任务");
        }
    }
    fill(task_count, links, true, in_begin_, in_links_);
    fill(task_count, links, false, out_begin_, out_links_);

    // Kahn's order; `order_` doubles as the queue.
    std::vector<std::uint32_t> waiting(task_count);
    // Duplicate links count twice here and are taken off twice below, so they do no harm.
    for (std::size_t t = 0; t < task_count; ++t) waiting[t] = in_begin_[t + 1] - in_begin_[t];
    order_.reserve(task_count);
    for (TaskIndex t = 0; t < task_count; ++t) {
        if (waiting[t] == 0) order_.push_back(t);
    }
    for (std::size_t head = 0; head < order_.size(); ++head) {
        for (const std::uint32_t l : outgoing(order_[head])) {
            if (--waiting[links[l].successor] == 0) order_.push_back(links[l].successor);
        }
    }
    rank_.assign(task_count, kUnordered);
    for (std::uint32_t r = 0; r < order_.size(); ++r) rank_[order_[r]] = r;
    if (order_.size() == task_count) return;

    // Every task left out waits on another task left out: walking from one to
    // such a predecessor must come back to a task already seen.
    TaskIndex at =
        static_cast<TaskIndex>(std::find(rank_.begin(), rank_.end(), kUnordered) - rank_.begin());
    std::vector<TaskIndex> walk;
    std::vector<std::uint32_t> seen_at(task_count, kUnordered);
    while (seen_at[at] == kUnordered) {
        seen_at[at] = static_cast<std::uint32_t>(walk.size());
        walk.push_back(at);
        for (const std::uint32_t l : incoming(at)) {
            if (rank_[links[l].predecessor] == kUnordered) {
                at = links[l].predecessor;
                break;
            }
        }
    }
    // The walk ran against the links, so it is reversed, and the steps leading into the cycle are
    // dropped. A walk D, B, A that returns to B has seen_at 1: reversed it is A, B, D, and leaving
    // off one keeps A, B.
    cycle_.assign(walk.rbegin(), walk.rend() - seen_at[at]);
    // Named from its first task in the plan, whichever task the walk began at.
    std::rotate(cycle_.begin(), std::min_element(cycle_.begin(), cycle_.end()), cycle_.end());
    cycle_.push_back(cycle_.front());
}

std::string cycle_message(const std::vector<PlanTask>& tasks, const std::vector<TaskIndex>& cycle) {
    std::string out = "形成循环依赖: ";
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        if (i > 0) out += " → ";
        out += tasks[cycle[i]].name;
    }
    return out;
}

}  // namespace gantt::schedule
