#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/Connection.h"

namespace gantt {

// The tree of a project's tasks: parents, places among siblings and the
// roll-ups of summaries. Callers own the transaction and check that a parent
// belongs to the project and is not inside the task it receives.
class OutlineStore {
public:
    using Parent = std::optional<std::int64_t>;

    explicit OutlineStore(Connection& db) : db_(db) {}

    // Whether any task of the project has a parent (a flat plan has none).
    bool has_outline(std::int64_t project_id);
    int child_count(std::int64_t project_id, Parent parent);
    // Children of a task in their order.
    std::vector<std::int64_t> children(std::int64_t id);
    // The task and everything below it, parents before children.
    std::vector<std::int64_t> subtree(std::int64_t id);
    // Moves the places at or after `from` among the children of `parent` by
    // `delta`; answers the tasks moved.
    std::vector<std::int64_t> shift_places(std::int64_t project_id, Parent parent, int from,
                                           int delta);
    void place(std::int64_t id, Parent parent, int position);
    // Makes the places under every parent of the project 0, 1, 2… in their
    // present order (ties by id).
    void renumber(std::int64_t project_id);

    // Stores every summary's dates and progress as its subtree gives them;
    // answers the summaries that changed.
    std::vector<std::int64_t> roll_up(std::int64_t project_id);

private:
    Connection& db_;
};

}  // namespace gantt
