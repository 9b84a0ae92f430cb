#pragma once

#include "http/Router.h"

namespace gantt {

// Spreadsheet export and file import of a project's tasks.
void register_exchange_routes(Router& router);

}  // namespace gantt
