#include <chrono>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "records/BackupFormat.h"
#include "routes/Routes.h"
#include "storage/BaselineStore.h"
#include "storage/ProjectStore.h"
#include "storage/ResourceStore.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"
#include "util/Time.h"

namespace gantt {

// One project's whole data, read in one snapshot. Accounts, password hashes
// and tokens never appear in it.
void register_backup_routes(Router& router) {
    router.post("/api/backup", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto project_id = context.query_id("project_id");
        Transaction tx(context.db(), Transaction::Mode::Read);
        const auto project = ProjectStore(context.db()).find(project_id);
        if (!project) throw ApiError::not_found("项目不存在");

        nlohmann::json backup{{"format", kBackupFormat},
                              {"format_version", kBackupVersion},
                              {"exported_at", iso8601_utc(std::chrono::system_clock::now())},
                              {"project", to_wire(*project)}};
        auto& tasks = backup["tasks"] = nlohmann::json::array();
        for (const auto& task : TaskStore(context.db()).list(project_id)) {
            tasks.push_back(to_wire(task));
        }
        auto& resources = backup["resources"] = nlohmann::json::array();
        for (const auto& resource : ResourceStore(context.db()).list(project_id)) {
            resources.push_back(to_wire(resource));
        }
        auto& baselines = backup["baselines"] = nlohmann::json::array();
        for (const auto& baseline : BaselineStore(context.db()).list(project_id)) {
            baselines.push_back({{"id", baseline.id},
                                 {"name", baseline.name},
                                 {"created_at", baseline.created_at},
                                 {"snapshot", nlohmann::json::parse(baseline.snapshot_json)}});
        }
        tx.commit();
        context.reply_json(backup);
    });
}

}  // namespace gantt
