/*
 * Reads and writes projects through statements borrowed from one shared connection. list and find
 * extend the same SELECT text and turn each row into a Project with read_project, so that text and
 * the reader have to change together. The flag and existence lookups use narrower queries and so
 * avoid counting tasks.
 */
#include "storage/ProjectStore.h"

#include "storage/Journal.h"

namespace gantt {

namespace {

// Column order must match the indexes in read_project: the task count is 5 and the revision_sql
// expression, last, is 8. Counting in a subquery rather than an inner join keeps projects without
// tasks in the result, with 0.
const std::string kSelect =
    "SELECT p.id, p.name, p.description, p.color, p.created_at,"
    " (SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id), p.auto_schedule, p.version, " +
    revision_sql("p") + " FROM projects p";

Project read_project(const Statement& row) {
    Project project;
    project.id = row.integer(0);
    project.name = row.string(1);
    project.description = row.optional_text(2);
    project.color = row.string(3);
    project.created_at = row.string(4);
    project.task_count = row.integer(5);
    project.auto_schedule = row.integer(6) != 0;
    project.version = row.integer(7);
    project.revision = row.integer(8);
    return project;
}

}  // namespace

std::vector<Project> ProjectStore::list() {
    // Ids decide what is newest, not created_at.
    auto query = db_.statement(std::string(kSelect) + " ORDER BY p.id DESC");
    std::vector<Project> projects;
    while (query.step()) projects.push_back(read_project(query));
    return projects;
}

std::optional<Project> ProjectStore::find(std::int64_t id) {
    auto query = db_.statement(std::string(kSelect) + " WHERE p.id = ?");
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    return read_project(query);
}

bool ProjectStore::auto_schedule(std::int64_t id) {
    auto query = db_.statement("SELECT auto_schedule FROM projects WHERE id = ?");
    query.bind(1, id);
    // A missing row gives false before any column is read.
    return query.step() && query.integer(0) != 0;
}

// An unknown id updates nothing and raises no error, as the row count from run is dropped.
void ProjectStore::set_auto_schedule(std::int64_t id, bool on) {
    auto update = db_.statement("UPDATE projects SET auto_schedule = ? WHERE id = ?");
    update.bind(1, on ? 1 : 0);
    update.bind(2, id);
    update.run();
}

bool ProjectStore::exists(std::int64_t id) {
    auto query = db_.statement("SELECT 1 FROM projects WHERE id = ?");
    query.bind(1, id);
    return query.step();
}

Project ProjectStore::create(const Project& project) {
    auto insert = db_.statement(
        "INSERT INTO projects (name, description, color, created_at) VALUES (?, ?, ?, ?)");
    insert.bind(1, project.name);
    insert.bind(2, project.description);
    insert.bind(3, project.color);
    insert.bind(4, project.created_at);
    insert.run();
    Project stored = project;
    // Read straight after the insert: another insert on this connection would replace the rowid.
    stored.id = db_.getLastInsertRowid();
    stored.task_count = 0;
    return stored;
}

}  // namespace gantt
