#pragma once

#include <string>
#include <vector>

#include "ExchangeTask.h"

namespace gantt::exchange {

// The spreadsheet export: one sheet 任务 listing the tasks in the given order
// (the outline's, so that each task's 大纲级别 follows its parent's).
// Each task's `key` is written as its 序号 and its predecessors as their 序号.
class XlsxTaskWriter {
public:
    static const std::vector<std::string>& header();

    // The bytes of the finished .xlsx file.
    std::string write(const std::vector<ExchangeTask>& tasks) const;
};

// Predecessor keys as 前置任务 shows them: "1、3", each with its link type and
// lag when it is not plain finish-to-start: "1、3SS+2".
std::string join_predecessors(const std::vector<std::int64_t>& keys,
                              const std::vector<schedule::LinkKind>& kinds = {});

}  // namespace gantt::exchange
