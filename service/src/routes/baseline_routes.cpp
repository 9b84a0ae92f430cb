/*
 * Lists, creates and deletes baselines, each a named copy of a project's task list kept as JSON
 * text. Both writes follow one order: open the transaction, check that the project or baseline
 * exists, open a ChangeSet, write, close the change set, commit, and then reply. A success answer
 * is therefore sent only for committed work.
 */
#include <chrono>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "records/RecordRules.h"
#include "routes/ChangeSet.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "routes/TaskListText.h"
#include "storage/BaselineStore.h"
#include "storage/Transaction.h"
#include "util/Time.h"

namespace gantt {

void register_baseline_routes(Router& router) {
    router.get("/api/baselines", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto project_id = context.query_id("project_id");
        Transaction tx(context.db(), Transaction::Mode::Read);
        require_project(context.db(), project_id);
        auto text = baselines_to_wire_text(BaselineStore(context.db()).list(project_id));
        tx.commit();
        context.reply_json_text(std::move(text));
    });

    // The snapshot is taken here, inside the same transaction as the insert.
    router.post("/api/baselines", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto body = context.body();
        Baseline baseline;
        baseline.project_id = body.integer("project_id", "项目编号");
        baseline.name = body.is_null("name") ? std::string() : body.text("name", "基线名称");
        // Refused before the transaction opens, so a blank name costs no database work.
        if (is_blank(baseline.name)) throw ApiError::bad_request("基线名称不能为空");
        baseline.created_at = iso8601_utc(std::chrono::system_clock::now());

        Transaction tx(context.db());
        require_project(context.db(), baseline.project_id);
        ChangeSet change(context, baseline.project_id, "保存基线");
        change.name(baseline.name);
        baseline.snapshot_json = task_list_text(context.db(), baseline.project_id);
        baseline.id = BaselineStore(context.db()).create(baseline);
        change.close();
        tx.commit();
        // The snapshot is left out of the answer, since it is as large as the whole task list; the
        // id comes from the insert above.
        context.reply_json(
            {{"id", baseline.id}, {"name", baseline.name}, {"created_at", baseline.created_at}},
            201);
    });

    router.del(R"(/api/baselines/(\d+))", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("基线");
        Transaction tx(context.db());
        BaselineStore baselines(context.db());
        // Holds the project id first and the baseline's name second. It has to be read before
        // remove(), because the change set is opened for that project and records that name, and
        // because an id without a baseline must end in a 404.
        const auto owner = baselines.owner(id);
        if (!owner) throw ApiError::not_found("基线不存在");
        ChangeSet change(context, owner->first, "删除基线");
        change.name(owner->second);
        baselines.remove(id);
        change.close();
        tx.commit();
        context.reply_no_content();
    });
}

}  // namespace gantt
