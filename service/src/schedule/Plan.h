#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schedule/Day.h"
#include "schedule/Link.h"
#include "schedule/WorkingCalendar.h"

namespace gantt::schedule {

// Tasks are named by their position in Plan::tasks throughout the engine.
using TaskIndex = std::uint32_t;

// A task as the engine sees it.
//
// Its duration is its number of working days from `start` to `end`
// inclusive, at least 1; a milestone lasts 0 days, has `end` equal to
// `start`, and takes the place of one working day in links (so a
// finish-to-start successor starts the next working day). A duration typed
// instead of an end becomes one through WorkingCalendar::add_working_days.
struct PlanTask {
    static constexpr TaskIndex kNoParent = 0xffffffff;

    std::string name;  // names the tasks of a cycle
    Day start = 0;
    Day end = 0;  // inclusive
    // The earliest start the planner allowed ("不早于"); an automatic task
    // never starts before it. Callers that never stored one pass `start`.
    Day not_before = 0;
    bool manual = false;  // keeps its dates whatever its links say
    bool milestone = false;
    // A task with children is a summary: it spans its subtree (see
    // SummaryLinks.h for how links to and from it act).
    TaskIndex parent = kNoParent;
};

// The successor's start (S) or finish (F) is bound by the predecessor's
// finish or start, `lag` working days later (earlier when negative).
struct PlanLink {
    TaskIndex predecessor = 0;
    TaskIndex successor = 0;
    LinkType type = LinkType::FS;
    int lag = 0;
};

struct Plan {
    std::vector<PlanTask> tasks;
    std::vector<PlanLink> links;
    WorkingCalendar calendar;
};

// New dates of a task.
struct Placement {
    TaskIndex task = 0;
    Day start = 0;
    Day end = 0;

    bool operator==(const Placement&) const = default;
};

}  // namespace gantt::schedule
