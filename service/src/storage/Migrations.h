#pragma once

#include "storage/Connection.h"

namespace gantt {

// Schema version the code expects (stored in PRAGMA user_version).
int current_schema_version();

// Applies the missing migration steps, each in its own transaction.
// A database written by a newer build is refused rather than touched.
void migrate(Connection& db);

}  // namespace gantt
