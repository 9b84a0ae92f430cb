#include "storage/BaselineStore.h"

#include <SQLiteCpp/Statement.h>

namespace gantt {

std::vector<Baseline> BaselineStore::list(std::int64_t project_id) {
    auto query = db_.statement(
        "SELECT id, project_id, name, created_at, snapshot FROM baselines"
        " WHERE project_id = ? ORDER BY id DESC");
    query->bind(1, static_cast<int64_t>(project_id));
    std::vector<Baseline> baselines;
    while (query->executeStep()) {
        Baseline baseline;
        baseline.id = query->getColumn(0).getInt64();
        baseline.project_id = query->getColumn(1).getInt64();
        baseline.name = query->getColumn(2).getString();
        baseline.created_at = query->getColumn(3).getString();
        baseline.snapshot_json = query->getColumn(4).getString();
        baselines.push_back(std::move(baseline));
    }
    return baselines;
}

std::int64_t BaselineStore::create(const Baseline& baseline) {
    auto insert = db_.statement(
        "INSERT INTO baselines (project_id, name, created_at, snapshot) VALUES (?, ?, ?, ?)");
    insert->bind(1, static_cast<int64_t>(baseline.project_id));
    insert->bind(2, baseline.name);
    insert->bind(3, baseline.created_at);
    insert->bind(4, baseline.snapshot_json);
    insert->exec();
    return db_.getLastInsertRowid();
}

bool BaselineStore::remove(std::int64_t id) {
    auto statement = db_.statement("DELETE FROM baselines WHERE id = ?");
    statement->bind(1, static_cast<int64_t>(id));
    return statement->exec() > 0;
}

}  // namespace gantt
