#include "storage/TaskStore.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "storage/StatementHelpers.h"

namespace gantt {

namespace {

constexpr const char* kSelect =
    "SELECT t.id, t.project_id, t.name, t.start_date, t.end_date, t.progress, t.status,"
    " t.notes, t.is_milestone, t.assignee_id, r.name, t.color"
    " FROM tasks t LEFT JOIN resources r ON r.id = t.assignee_id";

Task read_task(SQLite::Statement& row) {
    Task task;
    task.id = row.getColumn(0).getInt64();
    task.project_id = row.getColumn(1).getInt64();
    task.name = row.getColumn(2).getString();
    task.start_date = row.getColumn(3).getString();
    task.end_date = row.getColumn(4).getString();
    task.progress = row.getColumn(5).getInt();
    task.status = row.getColumn(6).getString();
    task.notes = optional_text(row.getColumn(7));
    task.is_milestone = row.getColumn(8).getInt() != 0;
    task.assignee_id = optional_integer(row.getColumn(9));
    task.assignee_name = optional_text(row.getColumn(10));
    task.color = optional_text(row.getColumn(11));
    return task;
}

void bind_fields(SQLite::Statement& statement, const Task& task) {
    statement.bind(1, task.name);
    statement.bind(2, task.start_date);
    statement.bind(3, task.end_date);
    statement.bind(4, task.progress);
    statement.bind(5, task.status);
    bind_optional(statement, 6, task.notes);
    statement.bind(7, task.is_milestone ? 1 : 0);
    bind_optional(statement, 8, task.assignee_id);
    bind_optional(statement, 9, task.color);
}

}  // namespace

std::int64_t average_percent(std::int64_t sum, std::int64_t count) {
    if (count <= 0) return 0;
    return (2 * sum + count) / (2 * count);
}

TaskStore::TaskStore(SQLite::Database& db) : db_(db) {}
TaskStore::~TaskStore() = default;

std::vector<Task> TaskStore::list(std::int64_t project_id) {
    // Resource names come from a small map rather than a join per row, and
    // links are put in order here rather than by a sort in SQL.
    std::unordered_map<std::int64_t, std::string> names;
    SQLite::Statement people(db_, "SELECT id, name FROM resources WHERE project_id = ?");
    people.bind(1, static_cast<int64_t>(project_id));
    while (people.executeStep()) {
        names.emplace(people.getColumn(0).getInt64(), people.getColumn(1).getString());
    }

    std::vector<Task> tasks;
    std::unordered_map<std::int64_t, std::size_t> index_of;
    SQLite::Statement query(db_,
                            "SELECT id, project_id, name, start_date, end_date, progress, status,"
                            " notes, is_milestone, assignee_id, NULL, color FROM tasks"
                            " WHERE project_id = ? ORDER BY id");
    query.bind(1, static_cast<int64_t>(project_id));
    while (query.executeStep()) {
        Task task = read_task(query);
        if (task.assignee_id) {
            const auto name = names.find(*task.assignee_id);
            if (name != names.end()) task.assignee_name = name->second;
        }
        index_of.emplace(task.id, tasks.size());
        tasks.push_back(std::move(task));
    }

    std::vector<std::vector<std::pair<int, std::int64_t>>> links(tasks.size());
    SQLite::Statement query_links(db_,
                                  "SELECT d.task_id, d.position, d.predecessor_id"
                                  " FROM tasks t JOIN task_dependencies d ON d.task_id = t.id"
                                  " WHERE t.project_id = ?");
    query_links.bind(1, static_cast<int64_t>(project_id));
    while (query_links.executeStep()) {
        const auto found = index_of.find(query_links.getColumn(0).getInt64());
        if (found == index_of.end()) continue;
        links[found->second].emplace_back(query_links.getColumn(1).getInt(),
                                          query_links.getColumn(2).getInt64());
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        auto& entries = links[i];
        std::sort(entries.begin(), entries.end());
        tasks[i].dependencies.reserve(entries.size());
        for (const auto& entry : entries) tasks[i].dependencies.push_back(entry.second);
    }
    return tasks;
}

std::optional<Task> TaskStore::find(std::int64_t id) {
    SQLite::Statement query(db_, std::string(kSelect) + " WHERE t.id = ?");
    query.bind(1, static_cast<int64_t>(id));
    if (!query.executeStep()) return std::nullopt;
    Task task = read_task(query);
    SQLite::Statement links(
        db_, "SELECT predecessor_id FROM task_dependencies WHERE task_id = ? ORDER BY position");
    links.bind(1, static_cast<int64_t>(id));
    while (links.executeStep()) task.dependencies.push_back(links.getColumn(0).getInt64());
    return task;
}

std::int64_t TaskStore::insert(const Task& task) {
    if (!insert_task_) {
        insert_task_ = std::make_unique<SQLite::Statement>(
            db_,
            "INSERT INTO tasks (name, start_date, end_date, progress, status, notes,"
            " is_milestone, assignee_id, color, project_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    insert_task_->reset();
    bind_fields(*insert_task_, task);
    insert_task_->bind(10, static_cast<int64_t>(task.project_id));
    insert_task_->exec();
    const std::int64_t id = db_.getLastInsertRowid();
    if (!task.dependencies.empty()) set_dependencies(id, task.dependencies);
    return id;
}

void TaskStore::update(const Task& task) {
    SQLite::Statement statement(
        db_,
        "UPDATE tasks SET name = ?, start_date = ?, end_date = ?, progress = ?, status = ?,"
        " notes = ?, is_milestone = ?, assignee_id = ?, color = ? WHERE id = ?");
    bind_fields(statement, task);
    statement.bind(10, static_cast<int64_t>(task.id));
    statement.exec();
    set_dependencies(task.id, task.dependencies);
}

void TaskStore::set_dependencies(std::int64_t task_id,
                                 const std::vector<std::int64_t>& predecessors) {
    SQLite::Statement clear(db_, "DELETE FROM task_dependencies WHERE task_id = ?");
    clear.bind(1, static_cast<int64_t>(task_id));
    clear.exec();
    if (!insert_link_) {
        insert_link_ = std::make_unique<SQLite::Statement>(
            db_,
            "INSERT INTO task_dependencies (task_id, predecessor_id, position) VALUES (?, ?, ?)");
    }
    std::unordered_set<std::int64_t> seen;
    int position = 0;
    for (const std::int64_t predecessor : predecessors) {
        if (!seen.insert(predecessor).second) continue;
        insert_link_->reset();
        insert_link_->bind(1, static_cast<int64_t>(task_id));
        insert_link_->bind(2, static_cast<int64_t>(predecessor));
        insert_link_->bind(3, position++);
        insert_link_->exec();
    }
}

bool TaskStore::remove(std::int64_t id) {
    SQLite::Statement statement(db_, "DELETE FROM tasks WHERE id = ?");
    statement.bind(1, static_cast<int64_t>(id));
    return statement.exec() > 0;
}

std::optional<std::int64_t> TaskStore::first_outside_project(std::int64_t project_id,
                                                             const std::vector<std::int64_t>& ids) {
    SQLite::Statement query(db_, "SELECT 1 FROM tasks WHERE id = ? AND project_id = ?");
    for (const std::int64_t id : ids) {
        query.reset();
        query.bind(1, static_cast<int64_t>(id));
        query.bind(2, static_cast<int64_t>(project_id));
        if (!query.executeStep()) return id;
    }
    return std::nullopt;
}

TaskSummary TaskStore::summarize(std::int64_t project_id) {
    SQLite::Statement query(db_,
                            "SELECT COUNT(*), COALESCE(SUM(status = 'completed'), 0),"
                            " COALESCE(SUM(status = 'in_progress'), 0), COALESCE(SUM(progress), 0)"
                            " FROM tasks WHERE project_id = ?");
    query.bind(1, static_cast<int64_t>(project_id));
    query.executeStep();
    TaskSummary summary;
    summary.total = query.getColumn(0).getInt64();
    summary.completed = query.getColumn(1).getInt64();
    summary.in_progress = query.getColumn(2).getInt64();
    summary.avg_progress = average_percent(query.getColumn(3).getInt64(), summary.total);
    return summary;
}

}  // namespace gantt
