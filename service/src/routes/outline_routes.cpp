/*
 * Changes where a task stands, either in the outline (move) or in time (shift). Both routes check
 * the task's version inside a write transaction, open a change set, alter the rows, and then let
 * Rescheduling settle what depends on them. The answer is built from the task as reloaded after
 * that run, and the change set is closed before the commit. Sibling positions are kept as a
 * gapless run, which is why a move shifts neighbours twice.
 */
#include <algorithm>
#include <array>
#include <cstdlib>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "routes/ChangeSet.h"
#include "routes/Rescheduling.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "schedule/Day.h"
#include "storage/CalendarStore.h"
#include "storage/OutlineStore.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"

namespace gantt {

namespace {

// Bound in either direction, counted in working days. The error text in the shift route spells the
// number out, so the two must change together.
constexpr std::int64_t kMaxShift = 36500;

Task load_task(Connection& db, std::int64_t id) {
    auto task = TaskStore(db).find(id);
    if (!task) throw ApiError::not_found("任务不存在");
    return *task;
}

// Call this after the rescheduling has run: the task is read again here, so that the answer holds
// its final dates and position.
std::string task_answer(Connection& db, const Rescheduling& rescheduling, std::int64_t id) {
    return rescheduling.answer("{\"task\":" + to_wire_text(load_task(db, id)) + "}", id);
}

}  // namespace

void register_outline_routes(Router& router) {
    // Moves a task with its subtree under another parent (or to the top
    // level), at a place among its new siblings.
    router.post(R"(/api/tasks/(\d+)/move)", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("任务");
        const auto body = context.body();
        if (!body.has("parent_id")) throw ApiError::bad_request("缺少上级任务");
        const auto parent = body.nullable_integer("parent_id", "上级任务");
        const auto wanted = body.integer("position", "位置");

        Transaction tx(context.db());
        const Task task = load_task(context.db(), id);
        check_version(context, task.version, "任务「" + task.name + "」", to_wire_text(task));
        // A null parent means the top level and needs no lookup.
        if (parent) require_parent(context.db(), task.project_id, *parent, id);
        ChangeSet change(context, task.project_id, "移动", ChangeSet::Verb::Gesture);
        change.name(task.name);
        OutlineStore outline(context.db());
        Rescheduling rescheduling(context.db(), task.project_id);
        // Out of the way first, so that neither shift moves it.
        outline.place(id, task.parent_id, -1);
        // Closes the gap the task leaves. Among siblings A0 B1 C2 D3, moving B first gives C1 and
        // D2.
        rescheduling.touched(
            outline.shift_places(task.project_id, task.parent_id, task.position + 1, -1));
        // The task is still stored under its old parent, at -1, so a move within the same parent
        // must not count it. In the example above the count is 4 - 1 = 3.
        const int count =
            outline.child_count(task.project_id, parent) - (parent == task.parent_id ? 1 : 0);
        // The wanted place is an index among the siblings without the moved task, and values out
        // of range go to the nearest end. Moving B to 2 pushes D back to 3 and yields A C B D;
        // asking for 99 gives 3, the last place.
        const int position = static_cast<int>(std::clamp<std::int64_t>(wanted, 0, count));
        rescheduling.touched(outline.shift_places(task.project_id, parent, position, 1));
        outline.place(id, parent, position);
        rescheduling.run(std::array{id});
        auto answer = task_answer(context.db(), rescheduling, id);
        change.close();
        tx.commit();
        context.reply_json_text(std::move(answer));
    });

    // Moves a task, or every task under a summary, by whole working days:
    // what dragging a bar does to a summary.
    router.post(R"(/api/tasks/(\d+)/shift)", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("任务");
        const auto days = context.body().integer("days", "天数");
        if (std::llabs(days) > kMaxShift) {
            throw ApiError::bad_request("天数应为 -36500 到 36500 的整数");
        }
        Transaction tx(context.db());
        const Task task = load_task(context.db(), id);
        check_version(context, task.version, "任务「" + task.name + "」", to_wire_text(task));
        ChangeSet change(context, task.project_id, "拖动", ChangeSet::Verb::Gesture);
        change.name(task.name);
        // One calendar serves the whole subtree, so its tasks are measured by the same working
        // days.
        const auto calendar = CalendarStore(context.db()).working_calendar(task.project_id);
        TaskStore tasks(context.db());
        std::vector<std::int64_t> leaves;
        for (const auto member : OutlineStore(context.db()).subtree(id)) {
            const Task leaf = load_task(context.db(), member);
            // Summaries are passed over because their dates come from the tasks beneath them;
            // placing them here as well would be pointless.
            if (leaf.is_summary) continue;
            const auto start = schedule::parse_day(leaf.start_date);
            const auto end = schedule::parse_day(leaf.end_date);
            // A task without two readable dates has nothing to shift from and stays where it is.
            if (!start || !end) continue;
            // The shift is made on the working-day index, not on the date, so days off do not use
            // up any of `days`.
            const schedule::Day first = calendar.day_at(calendar.index_of(*start) + days);
            // The length in working days is measured on the old dates and laid out again from the
            // new start, so a five-day task stays five working days long even if it now spans a
            // weekend. A span without working days counts as one, and a milestone ends on the day
            // it starts.
            const schedule::Day last =
                leaf.is_milestone ? first
                                  : calendar.add_working_days(
                                        first, std::max(1, calendar.working_days(*start, *end)));
            tasks.place(member, schedule::format_day(first), schedule::format_day(last));
            leaves.push_back(member);
        }
        Rescheduling rescheduling(context.db(), task.project_id);
        // The moved tasks are both reported as touched and used as starting points for the run,
        // which can then move the tasks that depend on them.
        rescheduling.touched(leaves);
        rescheduling.run(leaves);
        auto answer = task_answer(context.db(), rescheduling, id);
        change.close();
        tx.commit();
        context.reply_json_text(std::move(answer));
    });
}

}  // namespace gantt
