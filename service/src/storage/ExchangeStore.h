#pragma once

#include <cstdint>
#include <vector>

#include "ExchangeTask.h"
#include "storage/Connection.h"
#include "storage/Task.h"

namespace gantt {

// Moves a project's tasks between storage and the exchange files. Callers own
// the transaction, so an import is stored whole or not at all.
class ExchangeStore {
public:
    explicit ExchangeStore(Connection& db) : db_(db) {}

    // The project's tasks in the outline's order, numbered from 1, links and
    // parents written as those numbers.
    std::vector<exchange::ExchangeTask> export_rows(std::int64_t project_id);

    // Stores everything the file carries under new ids and answers the number of
    // tasks stored. Links are remapped from file keys to the new task ids. A
    // person named in a spreadsheet is matched by name among the project's
    // people and added when missing; a backup's people are added as they are.
    std::size_t import_bundle(std::int64_t project_id, const exchange::ExchangeBundle& bundle);

private:
    Connection& db_;
};

// Pure part of the export: the tasks depth-first, siblings by position, each
// with its outline level and WBS code; ids become 序号 in that order; links
// to tasks not in the list are left out.
std::vector<exchange::ExchangeTask> to_export_rows(const std::vector<Task>& tasks);

}  // namespace gantt
