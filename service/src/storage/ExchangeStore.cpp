/*
 * Converts between stored tasks and exchange rows, which refer to each other by keys instead of
 * database ids. Export walks the task tree in outline order and numbers the rows from 1, so
 * parents and predecessors become row numbers. Import goes the other way in passes: resources
 * first, then all tasks, then parents, then dependencies, because a row may refer to one further
 * down the file. Maps from key to new id carry the references from one pass to the next.
 */
#include "storage/ExchangeStore.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "storage/OutlineStore.h"
#include "storage/ResourceStore.h"
#include "storage/TaskStore.h"

namespace gantt {

namespace {

// Base position for rows waiting to be placed under a parent. The count of rows already inserted
// is added to it: with two inserted, the next waiting row gets 1073741826. About as much room is
// left again below the int limit.
constexpr int kAfterEverything = 1 << 30;

// A task in the outline's order, with its level and WBS code.
struct OutlinePlace {
    const Task* task;
    int level;
    std::string wbs;
};

// Depth-first, siblings by position (then id). A task whose parent is not
// among `tasks` stands at the top.
std::vector<OutlinePlace> outline_order(const std::vector<Task>& tasks) {
    // Points into `tasks`, as do the places returned, so the vector must outlive them and stay
    // unchanged.
    std::unordered_map<std::int64_t, const Task*> by_id;
    for (const auto& task : tasks) by_id.emplace(task.id, &task);
    std::unordered_map<std::int64_t, std::vector<const Task*>> children;
    std::vector<const Task*> top;
    for (const auto& task : tasks) {
        if (task.parent_id && by_id.contains(*task.parent_id)) {
            children[*task.parent_id].push_back(&task);
        } else {
            top.push_back(&task);
        }
    }
    // The id breaks ties between equal positions, which keeps the order the same from one export
    // to the next.
    const auto by_place = [](const Task* a, const Task* b) {
        return std::tie(a->position, a->id) < std::tie(b->position, b->id);
    };
    std::sort(top.begin(), top.end(), by_place);
    for (auto& [parent, list] : children) std::sort(list.begin(), list.end(), by_place);

    std::vector<OutlinePlace> out;
    out.reserve(tasks.size());
    // Each entry: a list of siblings, the next one to visit, and their parent's place.
    struct Level {
        // Points at `top` or at a list in `children`; neither is changed once the walk begins.
        const std::vector<const Task*>* siblings;
        std::size_t next;
        std::size_t parent;  // into `out`; unused at the top
    };
    // An explicit stack keeps deep outlines off the call stack. Its size is also the outline
    // level, so top tasks are level 1. Tasks A and B at the top with C under B come out as 1, 2
    // and 2.1.
    std::vector<Level> stack{{&top, 0, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.siblings->size()) {
            stack.pop_back();
            continue;
        }
        const Task* task = (*level.siblings)[level.next++];
        // `next` has already moved on, so it equals the task's number among its siblings, counted
        // from 1.
        const std::string number = std::to_string(level.next);
        const bool at_top = stack.size() == 1;
        out.push_back({task, static_cast<int>(stack.size()),
                       at_top ? number : out[level.parent].wbs + "." + number});
        // Pushing may reallocate the stack and invalidate `level`, so this stays the last step of
        // the round. The new level records the index of the task just written, whose code prefixes
        // those of its children.
        if (const auto found = children.find(task->id); found != children.end()) {
            stack.push_back({&found->second, 0, out.size() - 1});
        }
    }
    // Parents that came round on themselves would hide their tasks: those
    // follow at the top rather than go missing from the file.
    if (out.size() < tasks.size()) {
        std::unordered_set<std::int64_t> listed;
        for (const auto& place : out) listed.insert(place.task->id);
        // Numbering continues after the real top tasks: with two of them, the first leftover
        // becomes 3.
        int top_count = static_cast<int>(top.size());
        for (const auto& task : tasks) {
            if (!listed.contains(task.id)) out.push_back({&task, 1, std::to_string(++top_count)});
        }
    }
    return out;
}

}  // namespace

std::vector<exchange::ExchangeTask> to_export_rows(const std::vector<Task>& tasks) {
    const std::vector<OutlinePlace> places = outline_order(tasks);
    // Filled completely before any row is built, since a predecessor can stand later in the
    // outline than the task that depends on it.
    std::unordered_map<std::int64_t, std::int64_t> ordinal_of;
    for (std::size_t i = 0; i < places.size(); ++i) {
        ordinal_of.emplace(places[i].task->id, static_cast<std::int64_t>(i + 1));
    }
    std::vector<exchange::ExchangeTask> rows;
    rows.reserve(tasks.size());
    for (const auto& place : places) {
        const Task& task = *place.task;
        exchange::ExchangeTask row;
        row.key = ordinal_of.at(task.id);
        if (task.parent_id) {
            // A parent outside `tasks` leaves parent_key unset, which agrees with the top-level
            // place outline_order() gave the task.
            if (const auto found = ordinal_of.find(*task.parent_id); found != ordinal_of.end())
                row.parent_key = found->second;
        }
        row.position = task.position;
        row.outline_level = place.level;
        row.wbs = place.wbs;
        row.name = task.name;
        row.start_date = task.start_date;
        row.end_date = task.end_date;
        row.progress = task.progress;
        row.status = task.status;
        row.assignee_name = task.assignee_name;
        row.is_milestone = task.is_milestone;
        for (std::size_t i = 0; i < task.dependencies.size(); ++i) {
            // Predecessors outside the exported set are dropped. The kind is looked up by the
            // original index i, so the two output lists stay aligned even after a skip.
            if (const auto found = ordinal_of.find(task.dependencies[i]);
                found != ordinal_of.end()) {
                row.predecessors.push_back(found->second);
                row.predecessor_kinds.push_back(link_kind(task.link_kinds, i));
            }
        }
        row.notes = task.notes;
        row.color = task.color;
        row.manual = task.manual;
        row.not_before = task.not_before;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<exchange::ExchangeTask> ExchangeStore::export_rows(std::int64_t project_id) {
    return to_export_rows(TaskStore(db_).list(project_id));
}

std::size_t ExchangeStore::import_bundle(std::int64_t project_id,
                                         const exchange::ExchangeBundle& bundle) {
    ResourceStore resources(db_);
    std::unordered_map<std::int64_t, std::int64_t> resource_of_key;
    for (const auto& r : bundle.resources) {
        resource_of_key[r.key] = resources.create(Resource{0, project_id, r.name, r.role}).id;
    }
    std::unordered_map<std::string, std::int64_t> resource_of_name;
    // Read after the bundle's resources are created, so names can match those as well as older
    // ones. If a name occurs twice, the first listed keeps it.
    for (const auto& r : resources.list(project_id)) resource_of_name.emplace(r.name, r.id);

    TaskStore tasks(db_);
    OutlineStore outline(db_);
    std::unordered_map<std::int64_t, std::int64_t> task_of_key;
    // Top-level rows go straight to their places after the project's own,
    // so that a flat import rewrites no row twice.
    int top_level = outline.child_count(project_id, std::nullopt);
    for (const auto& row : bundle.tasks) {
        Task task;
        task.project_id = project_id;
        task.name = row.name;
        task.start_date = row.start_date;
        task.end_date = row.end_date;
        task.progress = row.progress;
        task.status = row.status;
        task.notes = row.notes;
        task.is_milestone = row.is_milestone;
        task.color = row.color;
        task.manual = row.manual;
        task.not_before = row.not_before;
        if (row.assignee_key) {
            // The key takes precedence over the name. A key absent from the bundle's resources
            // makes at() throw std::out_of_range.
            task.assignee_id = resource_of_key.at(*row.assignee_key);
        } else if (row.assignee_name) {
            // The 0 only holds the place until the new resource's id is known. Later rows with the
            // same name find the entry and share that resource.
            auto [it, added] = resource_of_name.emplace(*row.assignee_name, 0);
            if (added)
                it->second = resources.create(Resource{0, project_id, *row.assignee_name, ""}).id;
            task.assignee_id = it->second;
        }
        // Rows with a parent wait after everything, in file order, until placed below.
        task.position =
            row.parent_key ? kAfterEverything + static_cast<int>(task_of_key.size()) : top_level++;
        task_of_key[row.key] = tasks.insert(task);  // links follow once every task has its id
    }
    // A second pass, because a child's row may come before its parent's and the parent's id must
    // exist. Top-level rows already have their places and are skipped.
    for (const auto& row : bundle.tasks) {
        if (row.parent_key) {
            outline.place(task_of_key.at(row.key), task_of_key.at(*row.parent_key), row.position);
        }
    }
    // Runs once, after the last placement, rather than after each moved row.
    outline.renumber(project_id);
    for (const auto& row : bundle.tasks) {
        if (row.predecessors.empty()) continue;
        std::vector<std::int64_t> links;
        links.reserve(row.predecessors.size());
        // Order is kept and nothing is skipped, so link i still matches predecessor_kinds[i]. An
        // unknown key throws instead of silently losing the link.
        for (const auto key : row.predecessors) links.push_back(task_of_key.at(key));
        tasks.set_dependencies(task_of_key.at(row.key), links, row.predecessor_kinds);
    }
    return bundle.tasks.size();
}

}  // namespace gantt
