/*
 * Keeps saved plan versions in the baselines table, one row each, through statements borrowed from
 * the connection. The snapshot text goes in and comes out unparsed, so its format is the callers'
 * concern.
 */
#include "storage/BaselineStore.h"

namespace gantt {

std::vector<Baseline> BaselineStore::list(std::int64_t project_id) {
    // Ordering by descending id, not by created_at, puts the latest insert first without comparing
    // timestamps.
    auto query = db_.statement(
        "SELECT id, project_id, name, created_at, snapshot FROM baselines"
        " WHERE project_id = ? ORDER BY id DESC");
    query.bind(1, project_id);
    std::vector<Baseline> baselines;
    while (query.step()) {
        Baseline baseline;
        baseline.id = query.integer(0);
        baseline.project_id = query.integer(1);
        baseline.name = query.string(2);
        baseline.created_at = query.string(3);
        baseline.snapshot_json = query.string(4);
        baselines.push_back(std::move(baseline));
    }
    return baselines;
}

std::int64_t BaselineStore::create(const Baseline& baseline) {
    auto insert = db_.statement(
        "INSERT INTO baselines (project_id, name, created_at, snapshot) VALUES (?, ?, ?, ?)");
    insert.bind(1, baseline.project_id);
    insert.bind(2, baseline.name);
    insert.bind(3, baseline.created_at);
    insert.bind(4, baseline.snapshot_json);
    insert.run();
    // SQLite keeps this value per connection, so it must be read before anything else inserts on
    // the same one.
    return db_.getLastInsertRowid();
}

bool BaselineStore::remove(std::int64_t id) {
    auto statement = db_.statement("DELETE FROM baselines WHERE id = ?");
    statement.bind(1, id);
    return statement.run() > 0;
}

std::optional<std::pair<std::int64_t, std::string>> BaselineStore::owner(std::int64_t id) {
    auto query = db_.statement("SELECT project_id, name FROM baselines WHERE id = ?");
    query.bind(1, id);
    // An empty optional separates a missing baseline from one whose name is empty.
    if (!query.step()) return std::nullopt;
    return std::pair{query.integer(0), query.string(1)};
}

}  // namespace gantt
