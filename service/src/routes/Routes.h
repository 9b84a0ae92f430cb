/*
 * Declares the functions that attach HTTP handlers to a Router, one for each area of the API, so
 * code that sets up the router needs no header from the individual route files.
 */
#pragma once

#include "http/Router.h"

namespace gantt {

// Each resource of the API registers its own routes.
void register_health_routes(Router& router);
void register_auth_routes(Router& router);
void register_project_routes(Router& router);
void register_dashboard_routes(Router& router);
void register_task_routes(Router& router);
void register_resource_routes(Router& router);
void register_baseline_routes(Router& router);
void register_backup_routes(Router& router);
void register_calendar_routes(Router& router);
void register_schedule_routes(Router& router);
void register_outline_routes(Router& router);
void register_history_routes(Router& router);

}  // namespace gantt
