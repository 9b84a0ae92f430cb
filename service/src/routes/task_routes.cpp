#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "routes/TaskFields.h"
#include "routes/TaskListText.h"
#include "storage/SessionStore.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"

namespace gantt {

namespace {

Task load_task(Connection& db, std::int64_t id) {
    auto task = TaskStore(db).find(id);
    if (!task) throw ApiError::not_found("任务不存在");
    return *task;
}

}  // namespace

void register_task_routes(Router& router) {
    router.get("/api/tasks", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto project_id = context.query_id("project_id");
        std::string tasks;
        {
            Transaction tx(context.db(), Transaction::Mode::Read);
            require_project(context.db(), project_id);
            tasks = task_list_text(context.db(), project_id);
            tx.commit();
        }
        // The import takes this project when its upload names none.
        if (context.session->last_project_id != project_id) {
            Transaction tx(context.db());
            SessionStore(context.db()).set_last_project(context.session->token_hash, project_id);
            tx.commit();
        }
        context.reply_json_text(std::move(tasks));
    });

    router.post("/api/tasks", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto body = context.body();
        const auto project_id = body.integer("project_id", "项目编号");
        Task task = new_task_from(body, project_id);

        Transaction tx(context.db());
        require_project(context.db(), project_id);
        check_task_references(context.db(), task);
        TaskStore tasks(context.db());
        const auto id = tasks.insert(task);
        const Task stored = load_task(context.db(), id);
        tx.commit();
        context.reply_json_text(to_wire_text(stored), 201);
    });

    router.put(R"(/api/tasks/(\d+))", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("任务");
        const auto body = context.body();
        if (body.has("id") && body.integer("id", "任务编号") != id) {
            throw ApiError::bad_request("任务编号与路径不一致");
        }

        Transaction tx(context.db());
        Task task = load_task(context.db(), id);
        if (body.has("project_id") && body.integer("project_id", "项目编号") != task.project_id) {
            throw ApiError::bad_request("不能把任务移到其他项目");
        }
        apply_task_fields(body, task);
        check_task_references(context.db(), task);
        TaskStore(context.db()).update(task);
        const Task stored = load_task(context.db(), id);
        tx.commit();
        context.reply_json_text(to_wire_text(stored));
    });

    router.del(R"(/api/tasks/(\d+))", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("任务");
        Transaction tx(context.db());
        if (!TaskStore(context.db()).remove(id)) throw ApiError::not_found("任务不存在");
        tx.commit();
        context.reply_no_content();
    });
}

}  // namespace gantt
