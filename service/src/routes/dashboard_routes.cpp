/*
 * Answers the dashboard request with a summary of one project's tasks; the project check and the
 * summary share one read transaction, so both see the same state.
 */
#include "http/WireFormat.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"

namespace gantt {

void register_dashboard_routes(Router& router) {
    router.get("/api/dashboard", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto project_id = context.query_id("project_id");
        Transaction tx(context.db(), Transaction::Mode::Read);
        require_project(context.db(), project_id);
        const auto summary = TaskStore(context.db()).summarize(project_id);
        tx.commit();
        context.reply_json(to_wire(summary));
    });
}

}  // namespace gantt
