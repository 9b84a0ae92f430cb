/*
 * Answers a backup request with one JSON object describing a single project. Everything but the
 * tasks is built as a JSON value and dumped; the task array, which already comes as text, is then
 * spliced in before the closing brace. All reads share one read transaction, so the parts agree
 * with each other, and the reply is sent after it has ended.
 */
#include <chrono>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "records/BackupFormat.h"
#include "routes/Routes.h"
#include "routes/TaskListText.h"
#include "storage/BaselineStore.h"
#include "storage/CalendarStore.h"
#include "storage/ProjectStore.h"
#include "storage/ResourceStore.h"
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

        // The tasks go in as the list writes them, after the rest.
        nlohmann::json backup{
            {"format", kBackupFormat},
            {"format_version", kBackupVersion},
            {"exported_at", iso8601_utc(std::chrono::system_clock::now())},
            {"project", to_wire(*project)},
            {"calendar", calendar_to_wire(CalendarStore(context.db()).find(project_id))}};
        auto& resources = backup["resources"] = nlohmann::json::array();
        for (const auto& resource : ResourceStore(context.db()).list(project_id)) {
            resources.push_back(to_wire(resource));
        }
        auto& baselines = backup["baselines"] = nlohmann::json::array();
        for (const auto& baseline : BaselineStore(context.db()).list(project_id)) {
            // The snapshot is stored as text and parsed here so that it nests as JSON instead of
            // appearing as an escaped string. A snapshot that does not parse throws, and no backup
            // is sent.
            baselines.push_back({{"id", baseline.id},
                                 {"name", baseline.name},
                                 {"created_at", baseline.created_at},
                                 {"snapshot", nlohmann::json::parse(baseline.snapshot_json)}});
        }
        // With `replace`, invalid UTF-8 in a stored text becomes the replacement character; the
        // default handler would throw and fail the whole backup.
        std::string text = backup.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text.pop_back();  // the closing brace
        // The leading comma is right because the object already has members: {"a":1} becomes
        // {"a":1,"tasks":[]}.
        text += ",\"tasks\":";
        text += task_list_text(context.db(), project_id);
        text += '}';
        tx.commit();
        context.reply_json_text(std::move(text));
    });
}

}  // namespace gantt
