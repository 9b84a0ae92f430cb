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

}  // namespace gantt
