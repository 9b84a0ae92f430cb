/*
 * Registers one public endpoint that answers a fixed JSON status without reading the database.
 */
#include "routes/Routes.h"

namespace gantt {

void register_health_routes(Router& router) {
    router.get("/api/health", Router::Access::Public, [](RequestContext& context) {
        context.reply_json_text(R"({"status":"ok","service":"gantt-sidecar"})");
    });
}

}  // namespace gantt
