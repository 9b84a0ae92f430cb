#pragma once

#include <optional>
#include <vector>

#include "storage/Connection.h"
#include "storage/Resource.h"

namespace gantt {

// The people of projects. Deleting one clears it from its tasks (the schema's
// ON DELETE SET NULL). Callers own the transaction.
class ResourceStore {
public:
    explicit ResourceStore(Connection& db) : db_(db) {}

    // Creation order.
    std::vector<Resource> list(std::int64_t project_id);
    std::optional<Resource> find(std::int64_t id);
    // Stores `resource` (its id is ignored) and answers it as stored.
    Resource create(const Resource& resource);
    bool remove(std::int64_t id);

private:
    Connection& db_;
};

}  // namespace gantt
