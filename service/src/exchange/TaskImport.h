#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ExchangeTask.h"
#include "SheetTable.h"
#include "TaskColumn.h"

namespace gantt::exchange {

// Turns the rows of a sheet into validated tasks. The first row names the
// columns (in any order; unknown ones are ignored); every fault is reported as
// an ExchangeError naming the row and the column, e.g.
// "第 3 行「开始日期」: 不是有效日期「2024-02-30」". A 大纲级别 column makes
// the rows a tree in file order; WBS codes are only read past.
class TaskImport {
public:
    using Field = TaskColumn;
    static constexpr int kFieldCount = kTaskColumnCount;

    static std::vector<ExchangeTask> read(const SheetTable& table);

    // Whether a header text names one of the known columns.
    static bool is_known_header(std::string_view text);

private:
    explicit TaskImport(const SheetRow& header);
    ExchangeTask task_from(const SheetRow& row, std::int64_t position) const;
    void link_predecessors(std::vector<ExchangeTask>& tasks,
                           const std::vector<const SheetRow*>& rows) const;
    // Parents and places from the 大纲级别 column, when there is one: each
    // task's parent is the nearest task above it one level up.
    void build_outline(std::vector<ExchangeTask>& tasks,
                       const std::vector<const SheetRow*>& rows) const;

    std::array<int, kFieldCount> columns_;
};

}  // namespace gantt::exchange
