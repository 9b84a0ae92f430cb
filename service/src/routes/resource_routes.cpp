/*
 * Lists, adds and removes the people a project's tasks can be assigned to. The list needs only a
 * read transaction; the other two routes wrap their write in a change set that is named after the
 * resource and closed before the commit. Adding checks the request first and the project second,
 * while removal finds the project through the stored resource.
 */
#include "http/ApiError.h"
#include "http/WireFormat.h"
#include "records/RecordRules.h"
#include "routes/ChangeSet.h"
#include "routes/RouteChecks.h"
#include "routes/Routes.h"
#include "storage/ResourceStore.h"
#include "storage/Transaction.h"

namespace gantt {

void register_resource_routes(Router& router) {
    router.get("/api/resources", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto project_id = context.query_id("project_id");
        Transaction tx(context.db(), Transaction::Mode::Read);
        require_project(context.db(), project_id);
        // Turned into text while the transaction is open; the reply is sent after it has ended.
        auto text = resources_to_wire_text(ResourceStore(context.db()).list(project_id));
        tx.commit();
        context.reply_json_text(std::move(text));
    });

    router.post("/api/resources", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto body = context.body();
        Resource resource;
        resource.project_id = body.integer("project_id", "项目编号");
        // Null becomes empty text, so that it fails the blank check below with that message.
        resource.name = body.is_null("name") ? std::string() : body.text("name", "姓名");
        if (is_blank(resource.name)) throw ApiError::bad_request("姓名不能为空");
        // A null role is stored as empty text, not as null.
        resource.role = body.nullable_text("role", "角色").value_or("");

        Transaction tx(context.db());
        // The project number comes from the request body, so it is checked before a change set is
        // opened for it.
        require_project(context.db(), resource.project_id);
        ChangeSet change(context, resource.project_id, "添加负责人");
        change.name(resource.name);
        const Resource stored = ResourceStore(context.db()).create(resource);
        change.close();
        tx.commit();
        context.reply_json(to_wire(stored), 201);
    });

    // The resource's tasks lose their assignee (ON DELETE SET NULL).
    router.del(R"(/api/resources/(\d+))", Router::Access::LoggedIn, [](RequestContext& context) {
        const auto id = context.path_id("负责人");
        Transaction tx(context.db());
        ResourceStore resources(context.db());
        const auto resource = resources.find(id);
        if (!resource) throw ApiError::not_found("负责人不存在");
        // The current record goes along with the version, so the check has the stored state at
        // hand when the client's copy is out of date.
        check_version(context, resource->version, "负责人「" + resource->name + "」",
                      to_wire(*resource).dump());
        ChangeSet change(context, resource->project_id, "删除负责人");
        // The name comes from the copy read earlier, so the change set can still be labelled once
        // the row is gone.
        change.name(resource->name);
        resources.remove(id);
        change.close();
        tx.commit();
        context.reply_no_content();
    });
}

}  // namespace gantt
