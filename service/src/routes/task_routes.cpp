#include <array>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "routes/Rescheduling.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "routes/TaskFields.h"
#include "routes/TaskListText.h"
#include "storage/CalendarStore.h"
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

CalendarReader calendar_of(Connection& db, std::int64_t project_id) {
    return [&db, project_id] { return CalendarStore(db).working_calendar(project_id); };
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
        const Task task = new_task_from(body, project_id, calendar_of(context.db(), project_id));

        Transaction tx(context.db());
        require_project(context.db(), project_id);
        check_task_references(context.db(), task);
        const auto id = TaskStore(context.db()).insert(task);
        Rescheduling rescheduling(context.db(), project_id);
        rescheduling.run(std::array{id});
        const Task stored = load_task(context.db(), id);
        auto answer = rescheduling.answer(to_wire_text(stored), id);
        tx.commit();
        context.reply_json_text(std::move(answer), 201);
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
        apply_task_fields(body, task, calendar_of(context.db(), task.project_id));
        check_task_references(context.db(), task);
        TaskStore(context.db()).update(task);
        Rescheduling rescheduling(context.db(), task.project_id);
        rescheduling.run(std::array{id});
        const Task stored = load_task(context.db(), id);
        auto answer = rescheduling.answer(to_wire_text(stored), id);
        tx.commit();
        context.reply_json_text(std::move(answer));
    });

    router.del(R"(/api/tasks/(\d+))", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("任务");
        Transaction tx(context.db());
        TaskStore tasks(context.db());
        const auto task = tasks.find(id);
        if (!task) throw ApiError::not_found("任务不存在");
        // Its successors lose a link and may move earlier.
        const auto successors = tasks.successors(id);
        tasks.remove(id);
        Rescheduling rescheduling(context.db(), task->project_id);
        rescheduling.run(successors);
        if (!rescheduling.active()) {
            tx.commit();
            context.reply_no_content();
            return;
        }
        auto answer = rescheduling.answer("{}");
        tx.commit();
        context.reply_json_text(std::move(answer));
    });
}

}  // namespace gantt
