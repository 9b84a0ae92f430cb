#pragma once

#include <cstddef>

#include "TaskColumn.h"

namespace gantt::exchange {

// The largest plan the export writes and the import must read back. The caps
// on an untrusted upload are sized from what that plan's file needs.
inline constexpr std::size_t kMaxPlanTasks = 100'000;

// Cells of that plan's task sheet, every column filled, with a few rows of
// title and header above it.
inline constexpr std::size_t kMaxSheetCells = (kMaxPlanTasks + 10) * kTaskColumnCount;

}  // namespace gantt::exchange
