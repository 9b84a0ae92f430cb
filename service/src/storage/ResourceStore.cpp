#include "storage/ResourceStore.h"

#include <SQLiteCpp/Statement.h>

namespace gantt {

namespace {

Resource read_resource(SQLite::Statement& row) {
    Resource resource;
    resource.id = row.getColumn(0).getInt64();
    resource.project_id = row.getColumn(1).getInt64();
    resource.name = row.getColumn(2).getString();
    resource.role = row.getColumn(3).getString();
    return resource;
}

}  // namespace

std::vector<Resource> ResourceStore::list(std::int64_t project_id) {
    auto query = db_.statement(
        "SELECT id, project_id, name, role FROM resources WHERE project_id = ? ORDER BY id");
    query->bind(1, static_cast<int64_t>(project_id));
    std::vector<Resource> resources;
    while (query->executeStep()) resources.push_back(read_resource(*query));
    return resources;
}

std::optional<Resource> ResourceStore::find(std::int64_t id) {
    auto query = db_.statement("SELECT id, project_id, name, role FROM resources WHERE id = ?");
    query->bind(1, static_cast<int64_t>(id));
    if (!query->executeStep()) return std::nullopt;
    return read_resource(*query);
}

Resource ResourceStore::create(const Resource& resource) {
    auto insert = db_.statement("INSERT INTO resources (project_id, name, role) VALUES (?, ?, ?)");
    insert->bind(1, static_cast<int64_t>(resource.project_id));
    insert->bind(2, resource.name);
    insert->bind(3, resource.role);
    insert->exec();
    Resource stored = resource;
    stored.id = db_.getLastInsertRowid();
    return stored;
}

bool ResourceStore::remove(std::int64_t id) {
    auto statement = db_.statement("DELETE FROM resources WHERE id = ?");
    statement->bind(1, static_cast<int64_t>(id));
    return statement->exec() > 0;
}

}  // namespace gantt
