#pragma once

#include <string_view>

#include "ExchangeTask.h"

namespace gantt::exchange {

// Reads the JSON backup of a project (as the backup endpoint writes it) for a
// restore: its tasks with their links and assignees, and its resources, keyed
// by their old ids. Links to tasks or people the backup does not hold are dropped.
class BackupReader {
public:
    static constexpr int kMaxDepth = 32;

    ExchangeBundle read(std::string_view json) const;
};

// Deepest nesting of arrays and objects in JSON text (strings skipped).
int json_depth(std::string_view json);

}  // namespace gantt::exchange
