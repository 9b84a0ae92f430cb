#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    std::optional<std::string> notes;
    std::optional<std::string> color;
};

struct ExchangeResource {
    std::int64_t key = 0;
    std::string name;
    std::string role;
};

// Everything an imported file carries, ready to be stored under new ids.
struct ExchangeBundle {
    std::vector<ExchangeTask> tasks;
    std::vector<ExchangeResource> resources;  // only backups carry resources
};

}  // namespace gantt::exchange
