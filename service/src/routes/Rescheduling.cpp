/*
 * Brings a project's stored dates back in line after a change and adds the affected tasks to the
 * reply. A run first lets the scheduler place tasks, if the project schedules automatically, then
 * rolls up the outline; the ids gather in moved_ and altered_ on the way. answer reads those tasks
 * back from the database, so it belongs after the run. A calendar change needs keep_durations
 * before it, while the old calendar is still stored.
 */
#include "routes/Rescheduling.h"

#include <algorithm>
#include <unordered_set>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "schedule/LinkGraph.h"
#include "schedule/Scheduler.h"
#include "schedule/SummaryLinks.h"
#include "storage/OutlineStore.h"
#include "storage/PlanStore.h"
#include "storage/ProjectStore.h"
#include "storage/TaskStore.h"

namespace gantt {

// The switch is read here, so a new setting has to be stored before this object is built.
Rescheduling::Rescheduling(Connection& db, std::int64_t project_id)
    : db_(db), project_id_(project_id), active_(ProjectStore(db).auto_schedule(project_id)) {}

void Rescheduling::run(std::span<const std::int64_t> changed) {
    schedule(changed);
    roll_up();
}

void Rescheduling::run_all() {
    schedule(std::nullopt);
    roll_up();
}

void Rescheduling::touched(std::span<const std::int64_t> ids) {
    altered_.insert(altered_.end(), ids.begin(), ids.end());
}

// Runs even with automatic scheduling off, and comes after the scheduler so that it works from the
// new dates.
void Rescheduling::roll_up() {
    OutlineStore outline(db_);
    if (!outline.has_outline(project_id_)) return;
    const auto rolled = outline.roll_up(project_id_);
    altered_.insert(altered_.end(), rolled.begin(), rolled.end());
}

void Rescheduling::keep_durations() {
    if (!active_) return;
    const ProjectPlan project = PlanStore(db_).load(project_id_);
    for (std::size_t t = 0; t < project.ids.size(); ++t) {
        const schedule::PlanTask& task = project.plan.tasks[t];
        if (task.manual || task.milestone) continue;
        // A task lying wholly on days off counts as one working day, so no kept length is zero.
        durations_[project.ids[t]] =
            std::max(1, project.plan.calendar.working_days(task.start, task.end));
    }
}

void Rescheduling::schedule(std::optional<std::span<const std::int64_t>> changed) {
    if (!active_) return;
    PlanStore store(db_);
    ProjectPlan plan = store.load(project_id_);
    // Tasks given their kept durations on this calendar, with their stored dates.
    std::vector<schedule::Placement> stretched;
    // With weekends off, a Monday to Friday task was kept as 5 days; if that Wednesday becomes a
    // day off, its end moves to the next Monday. The stored dates go into stretched while the plan
    // takes the new end, so the engine works with the new length. Without keep_durations this loop
    // has nothing to do.
    for (const auto& [id, days] : durations_) {
        const auto found = plan.index.find(id);
        if (found == plan.index.end()) continue;
        schedule::PlanTask& task = plan.plan.tasks[found->second];
        const schedule::Day end = plan.plan.calendar.add_working_days(task.start, days);
        if (end == task.end) continue;
        stretched.push_back({found->second, task.start, task.end});
        task.end = end;
    }
    // Loops are sought before summary links are expanded and again in the expanded graph; both
    // checks throw before any date is stored.
    if (const auto loop = schedule::summary_link_cycle(plan.plan); !loop.empty()) {
        throw ApiError::bad_request(schedule::cycle_message(plan.plan.tasks, loop));
    }
    // Links to and from summaries act on their subtrees.
    plan.plan = schedule::with_summary_links(std::move(plan.plan));
    const schedule::LinkGraph graph(plan.plan.tasks.size(), plan.plan.links);
    if (!graph.cycle().empty()) {
        throw ApiError::bad_request(schedule::cycle_message(plan.plan.tasks, graph.cycle()));
    }
    std::vector<schedule::Placement> placements;
    if (changed) {
        std::vector<schedule::TaskIndex> from;
        // Ids that are not in the loaded plan are skipped.
        for (const std::int64_t id : *changed) {
            const auto found = plan.index.find(id);
            if (found != plan.index.end()) from.push_back(found->second);
        }
        placements = schedule::cascade(plan.plan, graph, from);
    } else {
        placements = schedule::reschedule(plan.plan, graph);
    }
    // A stretched task the engine left in place still has a new end.
    for (const schedule::Placement& stored : stretched) {
        const bool placed = std::any_of(placements.begin(), placements.end(),
                                        [&](const auto& p) { return p.task == stored.task; });
        const schedule::PlanTask& task = plan.plan.tasks[stored.task];
        if (!placed) placements.push_back({stored.task, task.start, task.end});
    }
    // The engine may put a stretched task back on exactly its stored dates; that placement changes
    // nothing and would otherwise be reported as a move.
    std::erase_if(placements, [&](const schedule::Placement& p) {
        const auto kept = std::find_if(stretched.begin(), stretched.end(),
                                       [&](const auto& s) { return s.task == p.task; });
        return kept != stretched.end() && kept->start == p.start && kept->end == p.end;
    });
    store.place(plan, placements);
    for (const auto& placement : placements) moved_.push_back(plan.ids[placement.task]);
}

std::string Rescheduling::tasks_text(const std::vector<std::int64_t>& ids) const {
    std::unordered_set<std::int64_t> wanted(ids.begin(), ids.end());
    TaskArrayText text(wanted.size());
    TaskStore tasks(db_);
    // A few are found one by one; many in one pass over the project.
    constexpr std::size_t kFewTasks = 200;
    if (wanted.size() <= kFewTasks) {
        for (const auto id : ids) {
            // Erasing each id as it is met writes a repeated one only once.
            if (!wanted.erase(id)) continue;
            if (const auto task = tasks.find(id)) text.add(view_of(*task));
        }
    } else {
        // The array follows the order of the visit here, not the order of ids.
        tasks.visit(project_id_, tasks.span(project_id_), [&](const TaskView& task) {
            if (wanted.contains(task.id)) text.add(task);
        });
    }
    return text.take();
}

// Altered tasks that the engine did not move, but `except`.
std::vector<std::int64_t> Rescheduling::others(std::int64_t except) const {
    std::unordered_set<std::int64_t> skip(moved_.begin(), moved_.end());
    skip.insert(except);
    std::vector<std::int64_t> out;
    for (const auto id : altered_) {
        // The insert fails both for skipped ids and for those already taken. With moved_ {4},
        // except 2 and altered_ {2, 4, 5, 5}, the result is {5}.
        if (skip.insert(id).second) out.push_back(id);
    }
    return out;
}

// Tells whether answer would add a field, so the two conditions must stay alike.
bool Rescheduling::has_answer(std::int64_t except) const {
    return active_ || !others(except).empty();
}

// With scheduling on, {"id":7} becomes {"id":7,"rescheduled":[...]}, and that array is present
// even when empty; "changed" appears only when it has ids to report.
std::string Rescheduling::answer(std::string object_text, std::int64_t except) const {
    const auto changed = others(except);
    if (!active_ && changed.empty()) return object_text;
    std::vector<std::int64_t> moved;
    for (const auto id : moved_) {
        if (id != except) moved.push_back(id);
    }
    // Every record this service writes ends its object with the closing brace.
    object_text.pop_back();
    const auto field = [&](const char* name, const std::vector<std::int64_t>& ids) {
        // An object that was {} is down to its opening brace and takes no comma.
        if (object_text.size() > 1) object_text += ',';
        object_text += '"';
        object_text += name;
        object_text += "\":";
        object_text += tasks_text(ids);
    };
    if (active_) field("rescheduled", moved);
    if (!changed.empty()) field("changed", changed);
    object_text += '}';
    return object_text;
}

}  // namespace gantt
