// The largest plan the app supports goes out as a workbook and comes back
// whole, and the same rows read as CSV. Slow in an unoptimised build, so this
// file runs outside the sanitizer suite.
#include <gtest/gtest.h>

#include "CsvReader.h"
#include "ImportLimits.h"
#include "TaskFileReader.h"
#include "TaskImport.h"
#include "XlsxTaskWriter.h"

namespace gantt::exchange {
namespace {

// Every column filled, with names and notes longer than most plans have.
std::vector<ExchangeTask> largest_plan() {
    static const char* const kStatuses[] = {"not_started", "in_progress", "completed", "delayed"};
    std::vector<ExchangeTask> tasks(kMaxPlanTasks);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        auto& t = tasks[i];
        const auto n = static_cast<int>(i);
        t.key = n + 1;
        t.name = "第" + std::to_string(n) + "项 需求分析、接口设计与上线前的联合评审";
        t.start_date = "2024-" + std::string(n % 12 < 9 ? "0" : "") + std::to_string(n % 12 + 1) +
                       "-" + std::string(n % 28 < 9 ? "0" : "") + std::to_string(n % 28 + 1);
        t.end_date = "2025-" + t.start_date.substr(5);
        t.progress = n % 101;
        t.status = kStatuses[n % 4];
        t.assignee_name = "成员" + std::to_string(n % 40);
        t.is_milestone = n % 9 == 0;
        if (n > 0) t.predecessors.push_back(n);
        if (n > 5) t.predecessors.push_back(n - 5);
        t.notes = "备注：与上游团队确认接口字段、时间节点和验收标准 #" + std::to_string(n);
        t.color = n % 2 ? "#10b981" : "#6366F1";
        // Phases of 100 tasks: the phase at the top, its tasks one level down.
        t.outline_level = n % 100 == 0 ? 1 : 2;
        t.wbs = std::to_string(n / 100 + 1) + (n % 100 ? "." + std::to_string(n % 100) : "");
    }
    return tasks;
}

void expect_same(const std::vector<ExchangeTask>& read, const std::vector<ExchangeTask>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto &a = read[i], &b = written[i];
        const bool same = a.key == b.key && a.name == b.name && a.start_date == b.start_date &&
                          a.end_date == b.end_date && a.progress == b.progress &&
                          a.status == b.status && a.assignee_name == b.assignee_name &&
                          a.is_milestone == b.is_milestone && a.predecessors == b.predecessors &&
                          a.notes == b.notes && a.color == b.color &&
                          a.outline_level == b.outline_level;
        ASSERT_TRUE(same) << "task " << i;
    }
}

TEST(LargePlanTest, ExportOfTheLargestPlanImportsBackWhole) {
    const auto plan = largest_plan();
    const std::string workbook = XlsxTaskWriter().write(plan);
    expect_same(TaskFileReader().read(workbook).tasks, plan);
}

TEST(LargePlanTest, CsvOfTheLargestPlanInTheExportsColumnsIsRead) {
    const auto& names = XlsxTaskWriter::header();
    std::string csv;
    for (std::size_t c = 0; c < names.size(); ++c) csv += (c ? "," : "") + names[c];
    csv += '\n';
    for (std::size_t i = 1; i <= kMaxPlanTasks; ++i) {
        const auto n = std::to_string(i);
        csv += n + ",任务" + n + ",2024-05-01,2024-05-03,50,推进中,张三,否," +
               (i > 1 ? std::to_string(i - 1) : "") + ",备注,#10b981\n";
    }
    EXPECT_EQ(TaskImport::read(CsvReader().read(csv)).size(), kMaxPlanTasks);
}

}  // namespace
}  // namespace gantt::exchange
