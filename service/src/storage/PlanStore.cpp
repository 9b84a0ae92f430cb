#include "storage/PlanStore.h"

#include <utility>

#include "storage/CalendarStore.h"

namespace gantt {

namespace {

// Stored dates were checked on the way in; the fallback only keeps a damaged
// row from stopping the whole plan.
schedule::Day day_of(std::string_view text, schedule::Day fallback) {
    return schedule::parse_day(text).value_or(fallback);
}

}  // namespace

ProjectPlan PlanStore::load(std::int64_t project_id) {
    ProjectPlan out;
    out.plan.calendar = CalendarStore(db_).working_calendar(project_id);
    std::vector<std::pair<std::size_t, std::int64_t>> parents;  // task index, parent id
    {
        auto query = db_.statement(
            "SELECT id, name, start_date, end_date, is_milestone, manual, not_before, parent_id"
            " FROM tasks WHERE project_id = ? ORDER BY id");
        query.bind(1, project_id);
        while (query.step()) {
            schedule::PlanTask task;
            task.name = query.string(1);
            task.start = day_of(query.text(2), 0);
            task.end = day_of(query.text(3), task.start);
            task.milestone = query.integer(4) != 0;
            task.manual = query.integer(5) != 0;
            task.not_before = query.is_null(6) ? task.start : day_of(query.text(6), task.start);
            const auto id = query.integer(0);
            if (!query.is_null(7)) parents.emplace_back(out.ids.size(), query.integer(7));
            out.index.emplace(id, static_cast<schedule::TaskIndex>(out.ids.size()));
            out.ids.push_back(id);
            out.plan.tasks.push_back(std::move(task));
        }
    }
    for (const auto& [task, parent] : parents) {
        const auto found = out.index.find(parent);
        if (found == out.index.end()) continue;
        out.plan.tasks[task].parent = found->second;
        // A summary's dates are its subtree's: the engine leaves them be.
        out.plan.tasks[found->second].manual = true;
    }
    auto query = db_.statement(
        "SELECT d.task_id, d.predecessor_id, d.link_type, d.lag"
        " FROM tasks t JOIN task_dependencies d ON d.task_id = t.id"
        " WHERE t.project_id = ? ORDER BY d.task_id, d.position");
    query.bind(1, project_id);
    while (query.step()) {
        const auto successor = out.index.find(query.integer(0));
        const auto predecessor = out.index.find(query.integer(1));
        if (successor == out.index.end() || predecessor == out.index.end()) continue;
        const auto type = schedule::parse_link_type(query.text(2));
        out.plan.links.push_back({predecessor->second, successor->second,
                                  type.value_or(schedule::LinkType::FS),
                                  static_cast<int>(query.integer(3))});
    }
    return out;
}

void PlanStore::place(const ProjectPlan& plan, std::span<const schedule::Placement> placements) {
    // A task that never had its "not before" date stored (kept from before
    // scheduling) keeps the start it had, rather than the one it is pushed to.
    auto update = db_.statement(
        "UPDATE tasks SET not_before = COALESCE(not_before, start_date), start_date = ?,"
        " end_date = ? WHERE id = ?");
    for (const schedule::Placement& placement : placements) {
        update.reset();
        update.bind(1, schedule::format_day(placement.start));
        update.bind(2, schedule::format_day(placement.end));
        update.bind(3, plan.ids.at(placement.task));
        update.run();
    }
}

}  // namespace gantt
