/*
 * Writes one project, twenty people and a chosen number of tasks through the store classes, all on
 * one connection and inside one transaction. Field values come from the loop index, so two runs
 * with the same count write the same names, dates, states and links. The caller gets the project's
 * id for its later requests.
 */
#pragma once

// A project of many tasks written straight into a data folder's database, as
// the benches' large reads need it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Service.h"
#include "storage/Database.h"
#include "storage/ProjectStore.h"
#include "storage/ResourceStore.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"

namespace gantt::bench {

inline std::int64_t seed_project(const std::filesystem::path& data_dir, int task_count) {
    gantt::Database db(data_dir / gantt::Service::kDatabaseFile);
    auto connection = db.acquire();
    gantt::Transaction tx(*connection);
    gantt::Project project;
    project.name = "性能测试项目";
    project.color = "#6366f1";
    project.created_at = "2024-01-01T00:00:00Z";
    const auto project_id = gantt::ProjectStore(*connection).create(project).id;
    std::vector<std::int64_t> people;
    for (int i = 0; i < 20; ++i) {
        people.push_back(gantt::ResourceStore(*connection)
                             .create({0, project_id, "成员" + std::to_string(i), "工程师"})
                             .id);
    }
    gantt::TaskStore tasks(*connection);
    // Zero means that nothing has been inserted yet, so the first task gets no predecessor.
    std::int64_t previous = 0;
    static const char* statuses[] = {"not_started", "in_progress", "completed", "delayed"};
    for (int i = 0; i < task_count; ++i) {
        gantt::Task task;
        task.project_id = project_id;
        task.name = "任务 " + std::to_string(i) + " 需求分析与设计评审";
        // Days run from 01 to 28: i = 8 gives 2024-03-09 with the added zero, i = 9 gives
        // 2024-03-10.
        task.start_date =
            "2024-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
        task.end_date =
            "2024-04-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
        task.progress = i % 101;
        task.status = statuses[i % 4];
        if (i % 3 == 0) task.notes = "备注：与上游团队确认接口";
        if (i % 2 == 0) task.assignee_id = people[static_cast<std::size_t>(i) % people.size()];
        if (i % 5 == 0) task.color = "#10b981";
        // Every fourth task starts a new chain: 1 follows 0, 2 follows 1, 3 follows 2, and 4
        // stands alone again. Links point back to an inserted task, so no cycle can arise.
        if (previous != 0 && i % 4 != 0) task.dependencies = {previous};
        previous = tasks.insert(task);
    }
    tx.commit();
    return project_id;
}

}  // namespace gantt::bench
