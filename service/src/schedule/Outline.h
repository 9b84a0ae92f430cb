#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "schedule/Plan.h"

namespace gantt::schedule {

// A task in a plan's outline: its parent by index (kNoParent at the top).
struct OutlineTask {
    static constexpr std::uint32_t kNoParent = 0xffffffff;
    std::uint32_t parent = kNoParent;
    Day start = 0;
    Day end = 0;
    int progress = 0;
    bool milestone = false;
};

// What a summary shows of its subtree.
struct RollUp {
    TaskIndex task = 0;
    Day start = 0;     // earliest start of its descendants
    Day end = 0;       // latest end
    int progress = 0;  // its leaves' progress weighted by working days, rounded half up

    bool operator==(const RollUp&) const = default;
};

// The roll-ups of every task that has children, in index order. A leaf
// weighs its working days on `calendar` (at least 1), a milestone nothing;
// leaves that all weigh nothing count alike. Parents must form a forest
// (std::invalid_argument on a cycle).
std::vector<RollUp> roll_up(std::span<const OutlineTask> tasks, const WorkingCalendar& calendar);

// The first task whose chain of parents returns to itself, if any.
std::optional<TaskIndex> outline_cycle(std::span<const OutlineTask> tasks);

}  // namespace gantt::schedule
