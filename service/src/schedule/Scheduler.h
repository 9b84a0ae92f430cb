#pragma once

#include <span>
#include <vector>

#include "schedule/LinkGraph.h"
#include "schedule/Plan.h"

namespace gantt::schedule {

// The scheduling rules, as plain functions over a plan and the LinkGraph of
// its links (built from `plan.links`, without a cycle).
//
// An automatic task starts at the latest of its own not_before date and what
// each incoming link requires, and keeps its working-day duration:
//   FS: successor start  >= predecessor finish + lag
//   SS: successor start  >= predecessor start  + lag
//   FF: successor finish >= predecessor finish + lag
//   SF: successor finish >= predecessor start  + lag
// measured in working days, a finish being the end of a task's last day. A
// manual task keeps its dates. A summary task spans its children; a plan with
// parents comes through with_summary_links() (SummaryLinks.h) first, so that
// its links act on subtrees and summaries follow their children.

// Places the tasks that `changed` reaches along links (and those tasks
// themselves), later or earlier, and returns the ones whose dates differ from
// `plan.tasks`, in link order. `changed` names the tasks whose own data
// changed (dates, mode, not_before, a new or lost incoming link; a summary
// stands for every leaf below it); the rest of the plan is taken to be
// scheduled already, but for summaries whose dates are not yet their
// subtree's. Summaries are never among the placements: their dates are
// rolled up from the placed tasks.
std::vector<Placement> cascade(const Plan& plan, const LinkGraph& graph,
                               std::span<const TaskIndex> changed);

// Places every task: a cascade from all of them (after a calendar change, or
// when scheduling is switched on).
std::vector<Placement> reschedule(const Plan& plan, const LinkGraph& graph);

// Links that the dates in `plan.tasks` break, in plan order. Once a plan is
// scheduled only links into manual tasks can be among them.
std::vector<std::uint32_t> violated_links(const Plan& plan);

// Total float of each task in working days, over the dates in `plan.tasks`:
// how far it could finish later without moving the last finish of the plan
// or breaking a link. Negative where a manual task already breaks one.
std::vector<int> total_float(const Plan& plan, const LinkGraph& graph);

// The tasks without float (zero or less), in plan order.
std::vector<TaskIndex> critical_tasks(std::span<const int> total_float);

}  // namespace gantt::schedule
