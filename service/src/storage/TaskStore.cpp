/*
 * Stores tasks together with their links to predecessors, which live in a table of their own.
 * Reads fill a TaskView whose text and spans point at statement memory and local buffers; visit
 * hands such views to a callback one at a time, while list and find copy them into Tasks before
 * those sources go away. visit takes the count and id range that span measured and picks its scan
 * from them. Writes put the task row first and then, where links are given or have changed,
 * replace the whole set through set_dependencies.
 */
#include "storage/TaskStore.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace gantt {

namespace {

// Every read of tasks selects these columns, and read_row maps them. The
// project comes last: a list knows it already and leaves it unread, which
// over a long list is time saved.
constexpr std::string_view kSelectTasks =
    "SELECT id, name, start_date, end_date, progress, status, notes, is_milestone, assignee_id,"
    " color, manual, not_before, parent_id, position, version, project_id FROM tasks";
// Index of project_id, behind the columns 0 to 14 that read_row takes.
constexpr int kProjectColumn = 15;

std::string select_tasks(std::string_view where) {
    return std::string(kSelectTasks) + " " + std::string(where);
}

// The stored fields of the row but its project; the assignee's name and the
// links are the caller's.
void read_row(const Statement& row, TaskView& task) {
    // Text fields become views into the row's memory and hold only until its next step; record_of
    // makes the lasting copy.
    task.id = row.integer(0);
    task.name = row.text(1);
    task.start_date = row.text(2);
    task.end_date = row.text(3);
    task.progress = static_cast<int>(row.integer(4));
    task.status = row.text(5);
    task.notes = row.optional_text(6);
    task.is_milestone = row.integer(7) != 0;
    task.assignee_id = row.optional_integer(8);
    task.color = row.optional_text(9);
    task.manual = row.integer(10) != 0;
    task.not_before = row.optional_text(11);
    task.parent_id = row.optional_integer(12);
    task.position = static_cast<int>(row.integer(13));
    task.version = row.integer(14);
}

// Copies a view into a Task that owns its text and links, so the result outlives the row and
// buffers the view points at.
Task record_of(const TaskView& view) {
    Task task;
    task.id = view.id;
    task.project_id = view.project_id;
    task.name = view.name;
    task.start_date = view.start_date;
    task.end_date = view.end_date;
    task.progress = view.progress;
    task.status = view.status;
    if (view.notes) task.notes.emplace(*view.notes);
    task.is_milestone = view.is_milestone;
    task.assignee_id = view.assignee_id;
    if (view.assignee_name) task.assignee_name.emplace(*view.assignee_name);
    if (view.color) task.color.emplace(*view.color);
    task.dependencies.assign(view.dependencies.begin(), view.dependencies.end());
    task.link_kinds.assign(view.link_kinds.begin(), view.link_kinds.end());
    task.manual = view.manual;
    if (view.not_before) task.not_before.emplace(*view.not_before);
    task.parent_id = view.parent_id;
    task.position = view.position;
    task.is_summary = view.is_summary;
    task.version = view.version;
    return task;
}

// Fills parameters 1 to 13, in the order of the column list in insert and the numbered parameters
// in update. Parameter 14 is left to the caller: the project id when inserting, the task id when
// updating.
void bind_fields(Statement& statement, const Task& task) {
    statement.bind(1, task.name);
    statement.bind(2, task.start_date);
    statement.bind(3, task.end_date);
    statement.bind(4, task.progress);
    statement.bind(5, task.status);
    statement.bind(6, task.notes);
    statement.bind(7, task.is_milestone ? 1 : 0);
    statement.bind(8, task.assignee_id);
    statement.bind(9, task.color);
    statement.bind(10, task.manual ? 1 : 0);
    statement.bind(11, task.not_before);
    statement.bind(12, task.parent_id);
    statement.bind(13, std::int64_t{task.position});
}

// Expects the lag in the column right after the type: visit passes 3 and so reads 3 and 4, find
// passes 1 and reads 1 and 2. Type text that does not parse counts as FS, so one unknown value
// does not stop a read.
LinkKind read_kind(const Statement& row, int type_column) {
    const auto type = schedule::parse_link_type(row.text(type_column));
    return {type.value_or(schedule::LinkType::FS), static_cast<int>(row.integer(type_column + 1))};
}

struct Link {
    std::int64_t task_id;
    int position;
    std::int64_t predecessor_id;
    LinkKind kind;
    // By task, then by position within the task: the order in which visit consumes links.
    bool operator<(const Link& other) const {
        return std::tie(task_id, position) < std::tie(other.task_id, other.position);
    }
};

}  // namespace

std::int64_t average_percent(std::int64_t sum, std::int64_t count) {
    // No tasks average 0, which also avoids dividing by zero.
    if (count <= 0) return 0;
    // Rounds to the nearest whole number in integers, halves upward, for sums that are not
    // negative. A sum of 5 over 2 tasks is (10 + 2) / 4 = 3, and 100 over 3 is (200 + 3) / 6 = 33.
    return (2 * sum + count) / (2 * count);
}

TaskStore::Span TaskStore::span(std::int64_t project_id) {
    // Apart, so that the ends are two index seeks rather than sums over every row.
    auto query = db_.statement(
        "SELECT (SELECT COUNT(*) FROM tasks WHERE project_id = ?1),"
        " (SELECT MIN(id) FROM tasks WHERE project_id = ?1),"
        " (SELECT MAX(id) FROM tasks WHERE project_id = ?1)");
    query.bind(1, project_id);
    Span span;
    // The outer SELECT gives a row even for a project without tasks, but MIN over no rows is NULL.
    // Testing that column leaves the default Span in place instead of reading NULL ends as id 0.
    if (query.step() && !query.is_null(1)) {
        span = {static_cast<std::size_t>(query.integer(0)), query.integer(1), query.integer(2)};
    }
    return span;
}

void TaskStore::visit(std::int64_t project_id, const Span& span,
                      const std::function<void(const TaskView&)>& visit) {
    // The span should be measured just before the call: in a dense scan, tasks with ids outside it
    // are not visited.
    if (span.count == 0) return;
    // Assignee names come from a small map rather than a join per row; links
    // are read set-wise, sorted once, and walked alongside the tasks (both by
    // ascending task id), so links of tasks outside the project are passed over.
    std::unordered_map<std::int64_t, std::string> names;
    {
        auto people = db_.statement("SELECT id, name FROM resources WHERE project_id = ?");
        people.bind(1, project_id);
        while (people.step()) names.emplace(people.integer(0), people.text(1));
    }
    // Summaries: the parents named within the project (few, and none in a flat plan).
    std::unordered_set<std::int64_t> parents;
    {
        auto query = db_.statement(
            "SELECT DISTINCT parent_id FROM tasks WHERE project_id = ? AND parent_id IS NOT NULL");
        query.bind(1, project_id);
        while (query.step()) parents.insert(query.integer(0));
    }

    // When the project's ids are mostly its own (a project is usually entered
    // in one go), scanning the id range in key order beats a seek per task:
    // the few rows of other projects in it are skipped. Projects entered
    // interleaved with others go by the project index instead.
    const auto id_span = static_cast<std::uint64_t>(span.last_id - span.first_id) + 1;
    // Dense means that at least half the ids in the range belong to the project. With 50 tasks,
    // ids 101 to 200 span 100 and qualify; 101 to 201 span 101 and do not.
    const bool dense = id_span <= 2 * static_cast<std::uint64_t>(span.count);

    std::vector<Link> links;
    {
        auto query = dense ? db_.statement(
                                 "SELECT task_id, position, predecessor_id, link_type, lag"
                                 " FROM task_dependencies WHERE task_id BETWEEN ? AND ?")
                           : db_.statement(
                                 "SELECT d.task_id, d.position, d.predecessor_id, d.link_type,"
                                 " d.lag FROM tasks t JOIN task_dependencies d ON d.task_id = t.id"
                                 " WHERE t.project_id = ?");
        if (dense) {
            query.bind(1, span.first_id);
            query.bind(2, span.last_id);
        } else {
            query.bind(1, project_id);
        }
        // The dense query does not filter by project, so links of other projects' tasks in the
        // range are collected too. The walk below skips them by task id.
        while (query.step()) {
            links.push_back({query.integer(0), static_cast<int>(query.integer(1)), query.integer(2),
                             read_kind(query, 3)});
        }
    }
    // Both queries give the links in task order already (the key's, and the
    // index's), so only each task's few links need putting in position order.
    const auto by_task = [](const Link& a, const Link& b) { return a.task_id < b.task_id; };
    // Neither query has an ORDER BY, so the order is checked rather than assumed. If it fails, the
    // full sort gives the same result at a higher cost; the merge below would lose links without
    // one of the two.
    if (std::is_sorted(links.begin(), links.end(), by_task)) {
        for (auto group = links.begin(); group != links.end();) {
            auto next = group + 1;
            while (next != links.end() && next->task_id == group->task_id) ++next;
            // Within a group the task ids are equal, so this comparison comes down to position.
            if (next - group > 1) std::sort(group, next);
            group = next;
        }
    } else {
        std::sort(links.begin(), links.end());
    }

    // The unary plus keeps the planner on the id range rather than the index.
    static const std::string kInIdRange =
        select_tasks("WHERE id BETWEEN ?2 AND ?3 AND +project_id = ?1 ORDER BY id");
    static const std::string kOfProject = select_tasks("WHERE project_id = ?1 ORDER BY id");
    auto query = db_.statement(dense ? kInIdRange : kOfProject);
    query.bind(1, project_id);
    // The query by project has only parameter 1; binding 2 or 3 on it would be out of range and
    // throw.
    if (dense) {
        query.bind(2, span.first_id);
        query.bind(3, span.last_id);
    }
    auto next_link = links.cbegin();
    std::vector<std::int64_t> dependencies;
    std::vector<LinkKind> kinds;
    // One view and two buffers serve every row, to avoid allocating per task. Whatever read_row
    // does not set must therefore be set or cleared in each round.
    TaskView task;
    task.project_id = project_id;
    while (query.step()) {
        read_row(query, task);
        task.is_summary = !parents.empty() && parents.contains(task.id);
        // Without this, an unassigned task would keep the name of the task before it. An assignee
        // not found in the map also leaves the name empty.
        task.assignee_name.reset();
        if (task.assignee_id) {
            const auto name = names.find(*task.assignee_id);
            if (name != names.end()) task.assignee_name = name->second;
        }

        while (next_link != links.cend() && next_link->task_id < task.id) ++next_link;
        dependencies.clear();
        kinds.clear();
        for (; next_link != links.cend() && next_link->task_id == task.id; ++next_link) {
            dependencies.push_back(next_link->predecessor_id);
            kinds.push_back(next_link->kind);
        }
        // Assigned after the buffers are filled, since push_back can move their storage and leave
        // an earlier span dangling.
        task.dependencies = dependencies;
        task.link_kinds = kinds;
        // The callback runs in the middle of the scan, and the next round overwrites what the view
        // points at. It has to copy anything it wants to keep.
        visit(task);
    }
}

std::vector<Task> TaskStore::list(std::int64_t project_id) {
    // Sized first: growing a large vector step by step costs more in fresh
    // pages than the count costs.
    const Span ids = span(project_id);
    std::vector<Task> tasks;
    tasks.reserve(ids.count);
    // record_of copies each view before the scan moves on, as the vector outlives all of them.
    visit(project_id, ids, [&tasks](const TaskView& view) { tasks.push_back(record_of(view)); });
    return tasks;
}

std::optional<Task> TaskStore::find(std::int64_t id) {
    static const std::string kById = select_tasks("WHERE id = ?");
    auto row = db_.statement(kById);
    row.bind(1, id);
    if (!row.step()) return std::nullopt;
    TaskView task;
    read_row(row, task);
    task.project_id = row.integer(kProjectColumn);
    // Declared out here because the view will point into it: text read from the person statement
    // would end with that statement's scope. The row statement is not stepped again before the
    // final copy, so its text stays readable too.
    std::optional<std::string> assignee_name;
    if (task.assignee_id) {
        auto person = db_.statement("SELECT name FROM resources WHERE id = ?");
        person.bind(1, *task.assignee_id);
        if (person.step()) assignee_name.emplace(person.text(0));
    }
    task.assignee_name = assignee_name;
    {
        auto children = db_.statement("SELECT EXISTS (SELECT 1 FROM tasks WHERE parent_id = ?)");
        children.bind(1, id);
        // Asks for a single child, where visit collects the parents of the whole project at once.
        task.is_summary = children.step() && children.integer(0) != 0;
    }
    std::vector<std::int64_t> dependencies;
    std::vector<LinkKind> kinds;
    auto links = db_.statement(
        "SELECT predecessor_id, link_type, lag FROM task_dependencies WHERE task_id = ?"
        " ORDER BY position");
    links.bind(1, id);
    while (links.step()) {
        dependencies.push_back(links.integer(0));
        kinds.push_back(read_kind(links, 1));
    }
    task.dependencies = dependencies;
    task.link_kinds = kinds;
    // The copy is made while the row, the name and both buffers are still alive.
    return record_of(task);
}

std::int64_t TaskStore::insert(const Task& task) {
    {
        auto statement = db_.statement(
            "INSERT INTO tasks (name, start_date, end_date, progress, status, notes,"
            " is_milestone, assignee_id, color, manual, not_before, parent_id, position,"
            " project_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bind_fields(statement, task);
        statement.bind(14, task.project_id);
        statement.run();
    }
    // Taken before the links are written, because each row that set_dependencies inserts may
    // replace the connection's last rowid.
    const std::int64_t id = db_.getLastInsertRowid();
    // A new task has no links to clear, so an empty list needs no call.
    if (!task.dependencies.empty()) set_dependencies(id, task.dependencies, task.link_kinds);
    return id;
}

namespace {

// Order counts: the same predecessors in another order are different links. Kinds are compared
// through link_kind, which fills in positions a shorter list lacks, so leaving out a default kind
// and spelling it out compare as equal.
bool same_links(const Task& a, const Task& b) {
    if (a.dependencies != b.dependencies) return false;
    for (std::size_t i = 0; i < a.dependencies.size(); ++i) {
        if (link_kind(a.link_kinds, i) != link_kind(b.link_kinds, i)) return false;
    }
    return true;
}

}  // namespace

// Writes only what differs from `stored`: assigning an indexed column costs
// its index a page write even when the value stays, and rewriting the links
// records each of them in the change journal twice.
void TaskStore::update(const Task& task, const Task& stored) {
    {
        const bool same_place = task.assignee_id == stored.assignee_id &&
                                task.parent_id == stored.parent_id &&
                                task.position == stored.position;
        // The first form leaves out ?8, ?12 and ?13, yet bind_fields still binds them. That works
        // because SQLite sizes the parameter list by the highest number used, here ?14, so the
        // explicit numbers must stay. Neither form writes project_id: an update does not move a
        // task between projects.
        auto statement = db_.statement(
            same_place
                ? "UPDATE tasks SET name = ?1, start_date = ?2, end_date = ?3, progress = ?4,"
                  " status = ?5, notes = ?6, is_milestone = ?7, color = ?9, manual = ?10,"
                  " not_before = ?11 WHERE id = ?14"
                : "UPDATE tasks SET name = ?1, start_date = ?2, end_date = ?3, progress = ?4,"
                  " status = ?5, notes = ?6, is_milestone = ?7, assignee_id = ?8, color = ?9,"
                  " manual = ?10, not_before = ?11, parent_id = ?12, position = ?13 WHERE id = "
                  "?14");
        bind_fields(statement, task);
        statement.bind(14, task.id);
        statement.run();
    }
    if (!same_links(task, stored)) set_dependencies(task.id, task.dependencies, task.link_kinds);
}

// Moves a task without touching its other fields or links. The start date goes into not_before as
// well, through the reuse of ?1.
void TaskStore::place(std::int64_t id, const std::string& start_date, const std::string& end_date) {
    auto update = db_.statement(
        "UPDATE tasks SET start_date = ?1, end_date = ?2, not_before = ?1 WHERE id = ?3");
    update.bind(1, start_date);
    update.bind(2, end_date);
    update.bind(3, id);
    update.run();
}

void TaskStore::set_dependencies(std::int64_t task_id,
                                 const std::vector<std::int64_t>& predecessors,
                                 std::span<const LinkKind> kinds) {
    {
        // All old links go first, so positions can be given afresh from 0 and an empty list simply
        // clears the task.
        auto clear = db_.statement("DELETE FROM task_dependencies WHERE task_id = ?");
        clear.bind(1, task_id);
        clear.run();
    }
    auto insert = db_.statement(
        "INSERT INTO task_dependencies (task_id, predecessor_id, position, link_type, lag)"
        " VALUES (?, ?, ?, ?, ?)");
    std::unordered_set<std::int64_t> seen;
    int position = 0;
    for (std::size_t i = 0; i < predecessors.size(); ++i) {
        // A repeated predecessor keeps its first place and kind and uses up no position. Kinds are
        // looked up by the index in the input, not by the stored position: for predecessors 7, 7,
        // 9 the task gets 7 at position 0 with kind 0, and 9 at position 1 with kind 2.
        if (!seen.insert(predecessors[i]).second) continue;
        const LinkKind kind = link_kind(kinds, i);
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        insert.reset();
        insert.bind(1, task_id);
        insert.bind(2, predecessors[i]);
        insert.bind(3, position++);
        insert.bind(4, schedule::link_type_name(kind.type));
        insert.bind(5, kind.lag);
        insert.run();
    }
}

// Direct successors only, in no promised order, as the query has no ORDER BY.
std::vector<std::int64_t> TaskStore::successors(std::int64_t id) {
    auto query = db_.statement("SELECT task_id FROM task_dependencies WHERE predecessor_id = ?");
    query.bind(1, id);
    std::vector<std::int64_t> out;
    while (query.step()) out.push_back(query.integer(0));
    return out;
}

bool TaskStore::remove(std::int64_t id) {
    auto statement = db_.statement("DELETE FROM tasks WHERE id = ?");
    statement.bind(1, id);
    return statement.run() > 0;
}

// Checks the ids in the order given and stops at the first miss. An id that belongs to no task at
// all counts as outside as well; an empty list gives none.
std::optional<std::int64_t> TaskStore::first_outside_project(std::int64_t project_id,
                                                             const std::vector<std::int64_t>& ids) {
    auto query = db_.statement("SELECT 1 FROM tasks WHERE id = ? AND project_id = ?");
    for (const std::int64_t id : ids) {
        // Ends the previous lookup, which stopped on its row, so that the next id can be bound.
        query.reset();
        query.bind(1, id);
        query.bind(2, project_id);
        if (!query.step()) return id;
    }
    return std::nullopt;
}

TaskSummary TaskStore::summarize(std::int64_t project_id) {
    auto query = db_.statement(
        "SELECT COUNT(*), COALESCE(SUM(status = 'completed'), 0),"
        " COALESCE(SUM(status = 'in_progress'), 0), COALESCE(SUM(progress), 0)"
        " FROM tasks WHERE project_id = ?");
    query.bind(1, project_id);
    // The result can go unchecked: an aggregate without GROUP BY gives exactly one row, even for
    // no tasks. SUM is NULL in that case, hence the COALESCE in the query. Each status comparison
    // yields 1 or 0, so summing it counts the matches.
    query.step();
    TaskSummary summary;
    summary.total = query.integer(0);
    summary.completed = query.integer(1);
    summary.in_progress = query.integer(2);
    // With a total of 0 this gives 0.
    summary.avg_progress = average_percent(query.integer(3), summary.total);
    return summary;
}

}  // namespace gantt
