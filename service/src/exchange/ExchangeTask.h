#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "schedule/Link.h"
#include "schedule/WorkingCalendar.h"

namespace gantt::exchange {

// A task as it travels in a file. `key` names the task within the file (the
// 序号 of a spreadsheet, the old id in a backup); `predecessors` hold keys.
struct ExchangeTask {
    std::int64_t key = 0;
    std::string name;
    std::string start_date;  // YYYY-MM-DD
    std::string end_date;    // YYYY-MM-DD
    int progress = 0;
    std::string status = "not_started";
    std::optional<std::string> assignee_name;  // spreadsheets name the person
    std::optional<std::int64_t> assignee_key;  // backups point at a resource key
    bool is_milestone = false;
    std::vector<std::int64_t> predecessors;
    // The kind of each link, by position in `predecessors` (finish-to-start
    // without lag beyond it).
    std::vector<schedule::LinkKind> predecessor_kinds;
    std::optional<std::string> notes;
    std::optional<std::string> color;
    bool manual = false;
    std::optional<std::string> not_before;
    std::optional<std::int64_t> parent_key;  // the parent's key
    int position = 0;                        // the place among siblings
    int outline_level = 1;                   // spreadsheets: 1 at the top of the tree
    std::string wbs;                         // spreadsheets: "1.2.3", written only
};

struct ExchangeResource {
    std::int64_t key = 0;
    std::string name;
    std::string role;
};

// A project's scheduling settings as a backup carries them.
struct ExchangeScheduling {
    std::uint8_t working_weekdays = schedule::WorkingCalendar::kEveryDay;
    std::vector<schedule::CalendarException> exceptions;
    bool auto_schedule = false;
};

// Everything an imported file carries, ready to be stored under new ids.
struct ExchangeBundle {
    std::vector<ExchangeTask> tasks;
    std::vector<ExchangeResource> resources;       // only backups carry resources
    std::optional<ExchangeScheduling> scheduling;  // backups from format version 2
};

}  // namespace gantt::exchange
