#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/Baseline.h"
#include "storage/Connection.h"

namespace gantt {

// Saved plan versions. Callers own the transaction.
class BaselineStore {
public:
    explicit BaselineStore(Connection& db) : db_(db) {}

    // Newest first, so the first one is the latest plan version.
    std::vector<Baseline> list(std::int64_t project_id);
    // Stores `baseline` (its id is ignored) and answers its id.
    std::int64_t create(const Baseline& baseline);
    bool remove(std::int64_t id);
    // The project and name of a baseline, when it exists.
    std::optional<std::pair<std::int64_t, std::string>> owner(std::int64_t id);

private:
    Connection& db_;
};

}  // namespace gantt
