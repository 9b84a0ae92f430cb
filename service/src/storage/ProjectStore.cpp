#include "storage/ProjectStore.h"

#include <SQLiteCpp/Statement.h>

#include "storage/StatementHelpers.h"

namespace gantt {

namespace {

constexpr const char* kSelect =
    "SELECT p.id, p.name, p.description, p.color, p.created_at,"
    " (SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id)"
    " FROM projects p";

Project read_project(SQLite::Statement& row) {
    Project project;
    project.id = row.getColumn(0).getInt64();
    project.name = row.getColumn(1).getString();
    project.description = optional_text(row.getColumn(2));
    project.color = row.getColumn(3).getString();
    project.created_at = row.getColumn(4).getString();
    project.task_count = row.getColumn(5).getInt64();
    return project;
}

}  // namespace

std::vector<Project> ProjectStore::list() {
    auto query = db_.statement(std::string(kSelect) + " ORDER BY p.id DESC");
    std::vector<Project> projects;
    while (query->executeStep()) projects.push_back(read_project(*query));
    return projects;
}

std::optional<Project> ProjectStore::find(std::int64_t id) {
    auto query = db_.statement(std::string(kSelect) + " WHERE p.id = ?");
    query->bind(1, static_cast<int64_t>(id));
    if (!query->executeStep()) return std::nullopt;
    return read_project(*query);
}

bool ProjectStore::exists(std::int64_t id) {
    auto query = db_.statement("SELECT 1 FROM projects WHERE id = ?");
    query->bind(1, static_cast<int64_t>(id));
    return query->executeStep();
}

Project ProjectStore::create(const Project& project) {
    auto insert = db_.statement(
        "INSERT INTO projects (name, description, color, created_at) VALUES (?, ?, ?, ?)");
    insert->bind(1, project.name);
    bind_optional(*insert, 2, project.description);
    insert->bind(3, project.color);
    insert->bind(4, project.created_at);
    insert->exec();
    Project stored = project;
    stored.id = db_.getLastInsertRowid();
    stored.task_count = 0;
    return stored;
}

}  // namespace gantt
