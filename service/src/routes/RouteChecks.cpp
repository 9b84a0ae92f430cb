/*
 * These guards run before a route reads or writes a project's data. Each looks things up through
 * the caller's connection and throws an ApiError at the first problem, so a normal return means
 * the check passed. They open no transaction themselves; a caller whose write depends on the
 * answer runs them inside its own.
 */
#include "routes/RouteChecks.h"

#include <algorithm>

#include "http/ApiError.h"
#include "storage/ProjectStore.h"
#include "storage/ResourceStore.h"
#include "storage/TaskStore.h"

namespace gantt {

void require_project(Connection& db, std::int64_t project_id) {
    if (!ProjectStore(db).exists(project_id)) throw ApiError::not_found("项目不存在");
}

void check_task_references(Connection& db, const Task& task) {
    const auto& links = task.dependencies;
    if (task.id != 0 && std::find(links.begin(), links.end(), task.id) != links.end()) {
        throw ApiError::bad_request("任务不能以自身为前置任务");
    }
    if (const auto stray = TaskStore(db).first_outside_project(task.project_id, links)) {
        throw ApiError::bad_request("前置任务 " + std::to_string(*stray) + " 不存在或不属于本项目");
    }
    if (task.assignee_id) {
        const auto resource = ResourceStore(db).find(*task.assignee_id);
        if (!resource || resource->project_id != task.project_id) {
            throw ApiError::bad_request("负责人不存在或不属于本项目");
        }
    }
}

void require_parent(Connection& db, std::int64_t project_id, std::int64_t parent_id,
                    std::int64_t moving) {
    if (TaskStore(db).first_outside_project(project_id, {parent_id})) {
        throw ApiError::bad_request("上级任务不存在或不属于本项目");
    }
    // Up from the new parent: meeting the moving task would hang it below itself.
    auto up = db.statement("SELECT parent_id FROM tasks WHERE id = ?");
    // The walk starts at the new parent itself and takes one query per level. With A above B above
    // C, moving A under C visits C, then B, then A, and is refused. A NULL parent or a missing row
    // ends it.
    for (std::optional<std::int64_t> at = parent_id; at;) {
        if (*at == moving) throw ApiError::bad_request("不能把任务移到它自身或其下级之下");
        up.reset();
        up.bind(1, *at);
        at = up.step() ? up.optional_integer(0) : std::nullopt;
    }
}

}  // namespace gantt
