/*
 * Lists projects and creates new ones. The list is read in a read transaction and turned into JSON
 * before the reply. Creation checks the name and colour before it opens its transaction, so a
 * refused request does not reach the store. The reply is built from the project the store returns,
 * not from the request.
 */
#include <chrono>

#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "records/RecordRules.h"
#include "routes/Routes.h"
#include "storage/ProjectStore.h"
#include "storage/Transaction.h"
#include "util/Time.h"

namespace gantt {

namespace {
// Passes through the same is_colour check as a colour from the request, so it must stay # plus six
// hex digits.
constexpr const char* kDefaultColour = "#6366f1";
}

void register_project_routes(Router& router) {
    // Every logged-in user sees every project: this is a single-user desktop tool.
    router.get("/api/projects", Router::Access::LoggedIn, [](RequestContext& context) {
        Transaction tx(context.db(), Transaction::Mode::Read);
        nlohmann::json projects = nlohmann::json::array();
        for (const auto& project : ProjectStore(context.db()).list()) {
            projects.push_back(to_wire(project));
        }
        tx.commit();
        context.reply_json(projects);
    });

    router.post("/api/projects", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto body = context.body();
        Project project;
        // A null name is turned into empty text so that it gets the same message as a blank one.
        project.name = body.is_null("name") ? std::string() : body.text("name", "项目名称");
        if (is_blank(project.name)) throw ApiError::bad_request("项目名称不能为空");
        project.description = body.nullable_text("description", "项目描述");
        project.color = body.has("color") ? body.text("color", "颜色") : kDefaultColour;
        if (!is_colour(project.color)) {
            throw ApiError::bad_request("颜色无效，应为 # 加六位十六进制数字");
        }
        project.created_at = iso8601_utc(std::chrono::system_clock::now());

        Transaction tx(context.db());
        const Project stored = ProjectStore(context.db()).create(project);
        tx.commit();
        context.reply_json(to_wire(stored), 201);
    });
}

}  // namespace gantt
