#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "storage/Baseline.h"
#include "storage/Project.h"
#include "storage/Resource.h"
#include "storage/Task.h"
#include "storage/TaskStore.h"
#include "storage/User.h"

namespace gantt {

// The records as they travel over the wire. Never carries password hashes.
nlohmann::json to_wire(const Task& task);
nlohmann::json to_wire(const Project& project);
nlohmann::json to_wire(const Resource& resource);
nlohmann::json to_wire(const User& user);
nlohmann::json to_wire(const TaskSummary& summary);

// A JSON array of a project's task records, written straight from the rows: large
// projects list fast.
std::string project_tasks_wire_text(TaskStore store, std::int64_t project_id);
// The same text as an array of to_wire(resource) sent with reply_json, written directly.
std::string resources_to_wire_text(const std::vector<Resource>& resources);
// A JSON array of baseline records with each stored snapshot spliced in as an array.
std::string baselines_to_wire_text(const std::vector<Baseline>& baselines);

}  // namespace gantt
