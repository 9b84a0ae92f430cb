#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "storage/Connection.h"
#include "storage/Task.h"

namespace gantt {

struct TaskSummary {
    std::int64_t total = 0;
    std::int64_t completed = 0;
    std::int64_t in_progress = 0;
    std::int64_t avg_progress = 0;  // whole percent, halves rounded up; 0 without tasks
};

// Mean of `count` percentages summing to `sum`, rounded half up; 0 when count is 0.
std::int64_t average_percent(std::int64_t sum, std::int64_t count);

// The tasks of projects and their predecessor links. Callers own the
// transaction, so several calls can form one unit of work (an import, say).
class TaskStore {
public:
    explicit TaskStore(Connection& db) : db_(db) {}

    // The project's tasks in list order (creation order), with assignee names
    // and dependencies.
    std::vector<Task> list(std::int64_t project_id);
    // How many tasks the project has and the span of their ids, read before a
    // list: the count sizes buffers, the span chooses how the rows are read.
    struct Span {
        std::size_t count = 0;
        std::int64_t first_id = 0;
        std::int64_t last_id = 0;
    };
    Span span(std::int64_t project_id);
    // The same tasks in the same order, each seen in place during `visit`:
    // nothing is copied, for lists too large to build as records. `span` is
    // the project's, read in the same transaction.
    void visit(std::int64_t project_id, const Span& span,
               const std::function<void(const TaskView&)>& visit);
    std::optional<Task> find(std::int64_t id);

    // Stores a new task with its dependencies and answers its id; `id` and
    // `assignee_name` of the argument are ignored. Links are not checked here.
    std::int64_t insert(const Task& task);
    // Brings the task (by its id) from `stored`, as it is now, to `task`:
    // every stored field and its links.
    void update(const Task& task, const Task& stored);
    // Places a task on new dates as the planner would: its start becomes its
    // "not before" date; nothing else of it changes.
    void place(std::int64_t id, const std::string& start_date, const std::string& end_date);
    // Replaces the links of a task, keeping the given order (duplicates dropped),
    // each of the kind at its position in `kinds` (finish-to-start beyond it).
    void set_dependencies(std::int64_t task_id, const std::vector<std::int64_t>& predecessors,
                          std::span<const LinkKind> kinds = {});
    // The tasks that name `id` as a predecessor.
    std::vector<std::int64_t> successors(std::int64_t id);
    // Deletes the task; links from other tasks to it go with it.
    bool remove(std::int64_t id);

    // The first of `ids` that is not a task of the project, if any.
    std::optional<std::int64_t> first_outside_project(std::int64_t project_id,
                                                      const std::vector<std::int64_t>& ids);

    TaskSummary summarize(std::int64_t project_id);

private:
    Connection& db_;
};

}  // namespace gantt
