/*
 * Lists, creates, edits and deletes tasks. The three writing routes share one course: open a write
 * transaction, check the request against stored rows, open a change set, alter the rows, run
 * Rescheduling from the tasks concerned, close the change set and commit. Rescheduling also
 * collects the siblings whose places changed, through touched. Sibling positions form a gapless
 * run from 0, so inserting makes room first and deleting closes or fills the gap. Replies to
 * create and edit use the task as reloaded after the run.
 */
#include <algorithm>
#include <array>
#include <unordered_set>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "routes/ChangeSet.h"
#include "routes/Rescheduling.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "routes/TaskFields.h"
#include "routes/TaskListText.h"
#include "storage/CalendarStore.h"
#include "storage/OutlineStore.h"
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

// The calendar is loaded when the reader is called, not here, so a request that never needs it
// costs no query. The reader holds `db` by reference and must not outlive the connection.
CalendarReader calendar_of(Connection& db, std::int64_t project_id) {
    return [&db, project_id] { return CalendarStore(db).working_calendar(project_id); };
}

// A new task's parent and place, from `parent_id` and `position` (last among
// its siblings when left out); the siblings after it move up. Answers them.
std::vector<std::int64_t> make_room(Connection& db, const JsonBody& body, Task& task) {
    OutlineStore outline(db);
    task.parent_id =
        body.has("parent_id") ? body.nullable_integer("parent_id", "上级任务") : std::nullopt;
    // The last argument is 0 because the new task has no id yet, whereas a move passes the id of
    // the moved task.
    if (task.parent_id) require_parent(db, task.project_id, *task.parent_id, 0);
    const int count = outline.child_count(task.project_id, task.parent_id);
    // With three siblings at 0, 1 and 2, a wanted position of 1 moves the last two to 2 and 3 and
    // leaves 1 free. A position of 9 is clamped to 3, which is the end, so nothing has to shift.
    task.position = count;
    if (body.has("position") && !body.is_null("position")) {
        const auto wanted = body.integer("position", "位置");
        task.position = static_cast<int>(std::clamp<std::int64_t>(wanted, 0, count));
    }
    if (task.position == count) return {};
    return outline.shift_places(task.project_id, task.parent_id, task.position, 1);
}

// A summary's dates, progress and kind come from its subtree, whatever the
// request said of them.
void keep_rolled_up(const Task& before, Task& task) {
    // `not_before` is restored along with the dates; fields not listed here, such as the name,
    // keep what the request set.
    task.start_date = before.start_date;
    task.end_date = before.end_date;
    task.progress = before.progress;
    task.is_milestone = before.is_milestone;
    task.not_before = before.not_before;
}

}  // namespace

void register_task_routes(Router& router) {
    router.get("/api/tasks", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto project_id = context.query_id("project_id");
        std::string tasks;
        {
            // The inner block ends the read transaction before the write transaction below begins,
            // so the two do not nest.
            Transaction tx(context.db(), Transaction::Mode::Read);
            require_project(context.db(), project_id);
            tasks = task_list_text(context.db(), project_id);
            tx.commit();
        }
        // The import takes this project when its upload names none.
        if (context.session->last_project_id != project_id) {
            // Entered only when the session names another project, so listing the same project
            // again writes nothing.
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
        ChangeSet change(context, project_id, "新建", ChangeSet::Verb::Gesture);
        change.name(task.name);
        Rescheduling rescheduling(context.db(), project_id);
        // make_room fills in the parent and position of this copy and shifts the siblings, so it
        // has to run before the insert.
        Task placed = task;
        rescheduling.touched(make_room(context.db(), body, placed));
        const auto id = TaskStore(context.db()).insert(placed);
        rescheduling.run(std::array{id});
        // Read again because the run may have given the new task other dates than the request
        // asked for.
        const Task stored = load_task(context.db(), id);
        auto answer = rescheduling.answer(to_wire_text(stored), id);
        change.close();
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
        // A version in the body is passed on as the client's; a missing or null one is passed as
        // no value.
        check_version(context, task.version, "任务「" + task.name + "」", to_wire_text(task),
                      body.has("version") && !body.is_null("version")
                          ? std::optional(body.integer("version", "版本号"))
                          : std::nullopt);
        if (body.has("project_id") && body.integer("project_id", "项目编号") != task.project_id) {
            throw ApiError::bad_request("不能把任务移到其他项目");
        }
        ChangeSet change(context, task.project_id, "编辑", ChangeSet::Verb::Gesture);
        // The state before the edit serves twice: to restore a summary's rolled-up fields, and to
        // let update compare old with new.
        const Task before = task;
        apply_task_fields(body, task, calendar_of(context.db(), task.project_id));
        if (task.is_summary) keep_rolled_up(before, task);
        check_task_references(context.db(), task);
        TaskStore(context.db()).update(task, before);
        Rescheduling rescheduling(context.db(), task.project_id);
        rescheduling.run(std::array{id});
        const Task stored = load_task(context.db(), id);
        auto answer = rescheduling.answer(to_wire_text(stored), id);
        // Named only now, so that a renamed task appears in the history under its new name.
        change.name(stored.name);
        change.close();
        tx.commit();
        context.reply_json_text(std::move(answer));
    });

    // A summary's children stay (one level up, in its place) unless the
    // request asks for the whole subtree to go.
    router.del(R"(/api/tasks/(\d+))", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("任务");
        const std::string children = context.request.get_param_value("children");
        // An empty value is allowed and has the same effect as "keep", since the code below tests
        // only for "delete".
        if (!children.empty() && children != "keep" && children != "delete") {
            throw ApiError::bad_request("children 应为 keep 或 delete");
        }
        Transaction tx(context.db());
        TaskStore tasks(context.db());
        const auto task = tasks.find(id);
        if (!task) throw ApiError::not_found("任务不存在");
        check_version(context, task->version, "任务「" + task->name + "」", to_wire_text(*task));
        ChangeSet change(context, task->project_id, "删除", ChangeSet::Verb::Gesture);
        change.name(task->name);
        Rescheduling rescheduling(context.db(), task->project_id);
        OutlineStore outline(context.db());
        std::vector<std::int64_t> removed{id};
        if (task->is_summary && children == "delete") {
            // The subtree includes the task itself, so it can replace the one-element list.
            removed = outline.subtree(id);
        } else if (task->is_summary) {
            const auto kids = outline.children(id);
            // The children take the summary's own place and those after it, so the later siblings
            // move by one less than their number. For a summary at 2 with three children, the
            // sibling at 3 goes to 5 and the children get 2, 3 and 4. With no children the shift
            // is -1, which simply closes the gap.
            rescheduling.touched(outline.shift_places(task->project_id, task->parent_id,
                                                      task->position + 1,
                                                      static_cast<int>(kids.size()) - 1));
            for (std::size_t i = 0; i < kids.size(); ++i) {
                outline.place(kids[i], task->parent_id, task->position + static_cast<int>(i));
            }
            rescheduling.touched(kids);
        }
        // Their successors lose a link and may move earlier.
        const std::unordered_set<std::int64_t> going(removed.begin(), removed.end());
        std::vector<std::int64_t> successors;
        for (const auto r : removed) {
            // Collected before the removal, while the links can still be read. Tasks that are
            // themselves going are left out; a task that follows two removed ones is listed twice.
            for (const auto s : tasks.successors(r)) {
                if (!going.contains(s)) successors.push_back(s);
            }
        }
        // Back to front, so that in a list with parents first, children go before their parent.
        for (auto r = removed.rbegin(); r != removed.rend(); ++r) tasks.remove(*r);
        // A summary whose children stayed has had its place filled already; shifting again would
        // make positions collide.
        if (!task->is_summary || children == "delete") {
            // Closing the gap in a flat plan reorders nothing: its answer stays bare.
            const bool flat =
                !task->parent_id && !task->is_summary && !outline.has_outline(task->project_id);
            const auto closed =
                outline.shift_places(task->project_id, task->parent_id, task->position + 1, -1);
            if (!flat) rescheduling.touched(closed);
        }
        // A deleted task cannot start a run, so its surviving successors do.
        rescheduling.run(successors);
        change.close();
        // Without anything to report the reply has no body; otherwise it carries the touched and
        // rescheduled tasks. Both ways commit before replying.
        if (!rescheduling.has_answer()) {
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
