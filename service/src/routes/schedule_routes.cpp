/*
 * Reports what the scheduling engine derives from a project's plan and switches automatic
 * scheduling on or off. The GET route loads the plan only when the switch is on, and
 * schedule_facts turns it into floats and broken links. The PUT route stores the switch, runs
 * Rescheduling over the project and answers with what came of it, all in one transaction and one
 * change set.
 */
#include "http/ApiError.h"
#include "routes/ChangeSet.h"
#include "routes/Rescheduling.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "schedule/LinkGraph.h"
#include "schedule/Scheduler.h"
#include "storage/PlanStore.h"
#include "storage/ProjectStore.h"
#include "storage/Transaction.h"

namespace gantt {

namespace {

using nlohmann::json;

// What the engine says of a scheduled plan: each task's total float, and
// the links that manual tasks break.
json schedule_facts(const ProjectPlan& project) {
    const schedule::Plan& plan = project.plan;
    json tasks = json::array();
    json violated = json::array();
    // The graph and the links refer to tasks by their index in plan.tasks, and project.ids
    // translates an index into a database id. The two lists must therefore keep the same order.
    const schedule::LinkGraph graph(plan.tasks.size(), plan.links);
    // Floats need an order of tasks, which a cycle does not have, so a cyclic plan answers with
    // both lists empty instead of failing.
    if (!graph.cycle().empty()) return {{"tasks", tasks}, {"violated_links", violated}};
    const std::vector<int> floats = schedule::total_float(plan, graph);
    for (std::size_t t = 0; t < floats.size(); ++t) {
        // Negative float counts as critical too: floats of 0 and -2 are critical, a float of 3 is
        // not.
        tasks.push_back(
            {{"id", project.ids[t]}, {"total_float", floats[t]}, {"critical", floats[t] <= 0}});
    }
    for (const std::uint32_t l : schedule::violated_links(plan)) {
        violated.push_back({{"predecessor_id", project.ids[plan.links[l].predecessor]},
                            {"successor_id", project.ids[plan.links[l].successor]}});
    }
    return {{"tasks", tasks}, {"violated_links", violated}};
}

}  // namespace

void register_schedule_routes(Router& router) {
    router.get(
        R"(/api/projects/(\d+)/schedule)", Router::Access::LoggedIn, [](RequestContext& context) {
            const auto project_id = context.path_id("项目");
            Transaction tx(context.db(), Transaction::Mode::Read);
            require_project(context.db(), project_id);
            const bool on = ProjectStore(context.db()).auto_schedule(project_id);
            // With scheduling off the answer keeps the same keys with empty lists, so a client can
            // read it the same way.
            json answer = on ? schedule_facts(PlanStore(context.db()).load(project_id))
                             : json{{"tasks", json::array()}, {"violated_links", json::array()}};
            tx.commit();
            answer["auto_schedule"] = on;
            context.reply_json(answer);
        });

    // Switching on places every automatic task; switching off moves nothing.
    router.put(R"(/api/projects/(\d+)/scheduling)", Router::Access::LoggedIn,
               [](RequestContext& context) {
                   const auto project_id = context.path_id("项目");
                   const auto body = context.body();
                   const bool on = body.boolean("auto_schedule", "自动排程");
                   Transaction tx(context.db());
                   require_project(context.db(), project_id);
                   ChangeSet change(context, project_id, on ? "开启自动排程" : "关闭自动排程");
                   // Stored before Rescheduling is created, so that it works under the new
                   // setting; the other way round it could still meet the old one.
                   ProjectStore(context.db()).set_auto_schedule(project_id, on);
                   Rescheduling rescheduling(context.db(), project_id);
                   rescheduling.run_all();
                   json head{{"project_id", project_id}, {"auto_schedule", on}};
                   // With the switch off nothing moves, so the empty list is written into the head
                   // here to keep the key in the answer.
                   if (!on) head["rescheduled"] = json::array();
                   auto answer = rescheduling.answer(head.dump());
                   change.close();
                   tx.commit();
                   context.reply_json_text(std::move(answer));
               });
}

}  // namespace gantt
