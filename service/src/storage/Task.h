#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "schedule/Link.h"

namespace gantt {

using schedule::LinkKind;

// A task as stored. `assignee_name` is filled in when tasks are read.
struct Task {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    std::string name;
    std::string start_date;  // YYYY-MM-DD
    std::string end_date;    // YYYY-MM-DD, inclusive; before start_date only in old data
    int progress = 0;
    std::string status = "not_started";
    std::optional<std::string> notes;
    bool is_milestone = false;
    std::optional<std::int64_t> assignee_id;
    std::optional<std::string> assignee_name;
    std::optional<std::string> color;
    std::vector<std::int64_t> dependencies;  // predecessor ids, in the order given
    // The kind of each link, by position in `dependencies`; where it is
    // shorter, the rest are finish-to-start without lag.
    std::vector<LinkKind> link_kinds;
    bool manual = false;                    // keeps its dates under automatic scheduling
    std::optional<std::string> not_before;  // "不早于"; none: its start date
    std::optional<std::int64_t> parent_id;  // none: top level
    int position = 0;                       // among its siblings, from 0
    bool is_summary = false;                // has children; filled in when tasks are read
    std::int64_t version = 1;               // raised on every change of the row
};

using schedule::link_kind;

// A task seen in place, as a list reads it: the text points into the row
// being read (or into a Task) and is valid only while that lives.
struct TaskView {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    std::string_view name;
    std::string_view start_date;
    std::string_view end_date;
    int progress = 0;
    std::string_view status;
    std::optional<std::string_view> notes;
    bool is_milestone = false;
    std::optional<std::int64_t> assignee_id;
    std::optional<std::string_view> assignee_name;
    std::optional<std::string_view> color;
    std::span<const std::int64_t> dependencies;
    std::span<const LinkKind> link_kinds;
    bool manual = false;
    std::optional<std::string_view> not_before;
    std::optional<std::int64_t> parent_id;
    int position = 0;
    bool is_summary = false;
    std::int64_t version = 1;
};

// A stored task seen in place, for code that handles both alike.
inline TaskView view_of(const Task& task) {
    return {task.id,           task.project_id,  task.name,          task.start_date,
            task.end_date,     task.progress,    task.status,        task.notes,
            task.is_milestone, task.assignee_id, task.assignee_name, task.color,
            task.dependencies, task.link_kinds,  task.manual,        task.not_before,
            task.parent_id,    task.position,    task.is_summary,    task.version};
}

}  // namespace gantt
