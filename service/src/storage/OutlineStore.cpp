/*
 * Keeps a project's task tree in the parent_id and position columns of tasks, one SQL statement or
 * a small loop per operation. Edits to the order combine: shift_places opens or closes a gap among
 * siblings, place writes one task into it, and renumber makes the places dense again. Once the
 * tree or a leaf's dates have changed, roll_up loads the project's tasks, has the schedule code
 * compute the summaries, and writes back those that differ.
 */
#include "storage/OutlineStore.h"

#include <unordered_map>

#include "schedule/Day.h"
#include "schedule/Outline.h"
#include "storage/CalendarStore.h"

namespace gantt {

bool OutlineStore::has_outline(std::int64_t project_id) {
    auto query = db_.statement(
        "SELECT EXISTS (SELECT 1 FROM tasks WHERE project_id = ? AND parent_id IS NOT NULL)");
    query.bind(1, project_id);
    return query.step() && query.integer(0) != 0;
}

// IS instead of = lets an empty parent match the top-level tasks; with = a NULL would match no row
// and the count would be 0.
int OutlineStore::child_count(std::int64_t project_id, Parent parent) {
    auto query =
        db_.statement("SELECT COUNT(*) FROM tasks WHERE project_id = ? AND parent_id IS ?");
    query.bind(1, project_id);
    query.bind(2, parent);
    query.step();
    return static_cast<int>(query.integer(0));
}

std::vector<std::int64_t> OutlineStore::children(std::int64_t id) {
    auto query = db_.statement("SELECT id FROM tasks WHERE parent_id = ? ORDER BY position, id");
    query.bind(1, id);
    std::vector<std::int64_t> out;
    while (query.step()) out.push_back(query.integer(0));
    return out;
}

std::vector<std::int64_t> OutlineStore::subtree(std::int64_t id) {
    std::vector<std::int64_t> out{id};
    // The result doubles as the work queue: each pass appends the children of one entry, giving
    // level order. Indexing is needed because push_back may reallocate the vector. A cycle among
    // the parents would keep this loop from ending.
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (const auto child : children(out[i])) out.push_back(child);
    }
    return out;
}

std::vector<std::int64_t> OutlineStore::shift_places(std::int64_t project_id, Parent parent,
                                                     int from, int delta) {
    // With places 0, 1, 2, from 1 and delta 1 give 0, 2, 3, leaving place 1 free.
    auto update = db_.statement(
        "UPDATE tasks SET position = position + ? WHERE project_id = ? AND parent_id IS ?"
        " AND position >= ? RETURNING id");
    update.bind(1, std::int64_t{delta});
    update.bind(2, project_id);
    update.bind(3, parent);
    update.bind(4, std::int64_t{from});
    std::vector<std::int64_t> out;
    while (update.step()) out.push_back(update.integer(0));
    return out;
}

// Siblings are left as they are, so a place already taken becomes a tie, which children() orders
// by id.
void OutlineStore::place(std::int64_t id, Parent parent, int position) {
    auto update = db_.statement("UPDATE tasks SET parent_id = ?, position = ? WHERE id = ?");
    update.bind(1, parent);
    update.bind(2, std::int64_t{position});
    update.bind(3, id);
    update.run();
}

void OutlineStore::renumber(std::int64_t project_id) {
    // Places 0, 2, 2, 5 become 0, 1, 2, 3. Top-level tasks share one partition, since NULL parents
    // group together, and rows already in place are not written.
    auto update = db_.statement(
        "UPDATE tasks SET position = ordered.place"
        " FROM (SELECT id, ROW_NUMBER() OVER (PARTITION BY parent_id ORDER BY position, id) - 1"
        "         AS place FROM tasks WHERE project_id = ?) AS ordered"
        " WHERE tasks.id = ordered.id AND tasks.position != ordered.place");
    update.bind(1, project_id);
    update.run();
}

std::vector<std::int64_t> OutlineStore::roll_up(std::int64_t project_id) {
    // These three vectors run in parallel: one index means the same task in each.
    std::vector<std::int64_t> ids;
    std::vector<schedule::OutlineTask> tasks;
    std::vector<std::int64_t> parent_ids;
    {
        auto query = db_.statement(
            "SELECT id, parent_id, start_date, end_date, progress, is_milestone FROM tasks"
            " WHERE project_id = ? ORDER BY id");
        query.bind(1, project_id);
        while (query.step()) {
            schedule::OutlineTask task;
            // Stored dates were checked on the way in.
            task.start = schedule::parse_day(query.text(2)).value_or(0);
            task.end = schedule::parse_day(query.text(3)).value_or(task.start);
            task.progress = static_cast<int>(query.integer(4));
            task.milestone = query.integer(5) != 0;
            ids.push_back(query.integer(0));
            // 0 stands for no parent; generated ids start at 1, so the lookup below finds nothing
            // for it.
            parent_ids.push_back(query.is_null(1) ? 0 : query.integer(1));
            tasks.push_back(task);
        }
    }
    std::unordered_map<std::int64_t, std::uint32_t> index;
    for (std::uint32_t t = 0; t < ids.size(); ++t) index.emplace(ids[t], t);
    // Parents are linked in a second pass because a parent may have a higher id than its child and
    // so be read after it.
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        const auto parent = index.find(parent_ids[t]);
        if (parent != index.end()) tasks[t].parent = parent->second;
    }
    const auto calendar = CalendarStore(db_).working_calendar(project_id);
    std::vector<std::int64_t> changed;
    auto update = db_.statement(
        "UPDATE tasks SET start_date = ?, end_date = ?, progress = ?, not_before = ? WHERE id = ?");
    for (const schedule::RollUp& up : schedule::roll_up(tasks, calendar)) {
        const schedule::OutlineTask& stored = tasks[up.task];
        // Unchanged summaries are neither written nor reported.
        if (stored.start == up.start && stored.end == up.end && stored.progress == up.progress) {
            continue;
        }
        const std::string start = schedule::format_day(up.start);
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        update.reset();
        update.bind(1, start);
        update.bind(2, schedule::format_day(up.end));
        update.bind(3, std::int64_t{up.progress});
        // not_before follows the rolled-up start, so the two stay equal on a rewritten summary.
        update.bind(4, start);
        update.bind(5, ids[up.task]);
        update.run();
        changed.push_back(ids[up.task]);
    }
    return changed;
}

}  // namespace gantt
