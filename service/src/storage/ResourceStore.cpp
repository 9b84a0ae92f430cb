/*
 * Keeps the resources of each project, using statements borrowed from a shared connection. list
 * and find select the same five columns in the same order, because read_resource picks them out by
 * index; a column added to one query has to be added to the other and to the reader.
 */
#include "storage/ResourceStore.h"

namespace gantt {

namespace {

Resource read_resource(const Statement& row) {
    Resource resource;
    resource.id = row.integer(0);
    resource.project_id = row.integer(1);
    resource.name = row.string(2);
    resource.role = row.string(3);
    resource.version = row.integer(4);
    return resource;
}

}  // namespace

std::vector<Resource> ResourceStore::list(std::int64_t project_id) {
    auto query = db_.statement(
        "SELECT id, project_id, name, role, version FROM resources WHERE project_id = ?"
        " ORDER BY id");
    query.bind(1, project_id);
    std::vector<Resource> resources;
    while (query.step()) resources.push_back(read_resource(query));
    return resources;
}

std::optional<Resource> ResourceStore::find(std::int64_t id) {
    auto query =
        db_.statement("SELECT id, project_id, name, role, version FROM resources WHERE id = ?");
    query.bind(1, id);
    // Columns can be read only once step has reached a row, so an unknown id leaves here.
    if (!query.step()) return std::nullopt;
    return read_resource(query);
}

Resource ResourceStore::create(const Resource& resource) {
    auto insert = db_.statement("INSERT INTO resources (project_id, name, role) VALUES (?, ?, ?)");
    insert.bind(1, resource.project_id);
    insert.bind(2, resource.name);
    insert.bind(3, resource.role);
    insert.run();
    Resource stored = resource;
    // The id is known only after the insert has run, and holds until the next insert on this
    // connection.
    stored.id = db_.getLastInsertRowid();
    return stored;
}

bool ResourceStore::remove(std::int64_t id) {
    auto statement = db_.statement("DELETE FROM resources WHERE id = ?");
    statement.bind(1, id);
    // False means that no row had this id.
    return statement.run() > 0;
}

}  // namespace gantt
