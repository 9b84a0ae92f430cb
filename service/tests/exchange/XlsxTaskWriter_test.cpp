#include "XlsxTaskWriter.h"

#include <gtest/gtest.h>

#include "TaskImport.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

namespace gantt::exchange {
namespace {

std::vector<ExchangeTask> sample_tasks() {
    ExchangeTask a;
    a.key = 1;
    a.name = "=HYPERLINK(\"http://evil\",\"点我\")";
    a.start_date = "2024-05-01";
    a.end_date = "2024-05-10";
    a.progress = 40;
    a.status = "in_progress";
    a.assignee_name = "张三";
    a.notes = "+1\r\n第二行";
    a.color = "#6366f1";

    ExchangeTask b;
    b.key = 2;
    b.name = "里程碑：上线";
    b.start_date = "2024-12-31";
    b.end_date = "2024-12-31";
    b.progress = 100;
    b.status = "completed";
    b.is_milestone = true;
    b.predecessors = {1};
    b.parent_key = 1;
    b.outline_level = 2;
    b.wbs = "1.1";

    ExchangeTask c;
    c.key = 3;
    c.name = "@SUM(1+1)";
    c.start_date = "2024-02-29";
    c.end_date = "2024-03-01";
    c.status = "delayed";
    c.predecessors = {1, 2};
    c.position = 1;
    c.wbs = "2";
    a.wbs = "1";
    return {a, b, c};
}

void expect_same(const ExchangeTask& got, const ExchangeTask& want) {
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.start_date, want.start_date);
    EXPECT_EQ(got.end_date, want.end_date);
    EXPECT_EQ(got.progress, want.progress);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.assignee_name, want.assignee_name);
    EXPECT_EQ(got.is_milestone, want.is_milestone);
    EXPECT_EQ(got.predecessors, want.predecessors);
    EXPECT_EQ(got.notes, want.notes);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.parent_key, want.parent_key);
    EXPECT_EQ(got.position, want.position);
    EXPECT_EQ(got.outline_level, want.outline_level);
}

TEST(XlsxTaskWriterTest, WhatGoesOutComesBackIn) {
    const auto tasks = sample_tasks();
    const auto back = TaskImport::read(XlsxReader().read(XlsxTaskWriter().write(tasks)));
    ASSERT_EQ(back.size(), tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) expect_same(back[i], tasks[i]);
}

TEST(XlsxTaskWriterTest, CellsHaveTheirRealTypesAndTextNeverBecomesAFormula) {
    const std::string bytes = XlsxTaskWriter().write(sample_tasks());
    const auto table = XlsxReader().read(bytes);
    ASSERT_EQ(table.rows.size(), 4u);
    std::vector<std::string> header;
    for (const auto& [col, c] : table.rows[0].cells) header.push_back(c.text);
    EXPECT_EQ(header, XlsxTaskWriter::header());

    const auto& row = table.rows[1];
    EXPECT_EQ(row.at(0)->kind, SheetCell::Kind::Number);
    EXPECT_EQ(row.at(1)->kind, SheetCell::Kind::Text);
    EXPECT_EQ(row.at(2)->kind, SheetCell::Kind::Date);
    EXPECT_EQ(row.at(4)->kind, SheetCell::Kind::Number);
    EXPECT_EQ(row.at(5)->text, "推进中");
    EXPECT_EQ(row.at(7)->text, "否");
    EXPECT_EQ(table.rows[2].at(5)->text, "已闭环");
    EXPECT_EQ(table.rows[2].at(7)->text, "是");
    EXPECT_EQ(table.rows[3].at(5)->text, "已逾期");
    EXPECT_EQ(table.rows[3].at(8)->text, "1、2");
    EXPECT_EQ(table.rows[2].at(11)->number, 2);
    EXPECT_EQ(table.rows[2].at(12)->text, "1.1");

    ZipArchive zip(bytes);
    const auto sheet = zip.read("xl/worksheets/sheet1.xml").value();
    EXPECT_EQ(sheet.find("<f>"), std::string::npos) << "a cell became a formula";
    EXPECT_NE(sheet.find("state=\"frozen\""), std::string::npos);
    EXPECT_NE(sheet.find("ySplit=\"1\""), std::string::npos);
    EXPECT_NE(sheet.find("<cols>"), std::string::npos);
    const auto styles = zip.read("xl/styles.xml").value();
    EXPECT_NE(styles.find("formatCode=\"yyyy-mm-dd\""), std::string::npos);
    const auto workbook = zip.read("xl/workbook.xml").value();
    EXPECT_NE(workbook.find("name=\"任务\""), std::string::npos);
}

TEST(XlsxTaskWriterTest, EmptyProjectGivesHeaderOnlyAndOverlongTextIsCut) {
    EXPECT_EQ(XlsxReader().read(XlsxTaskWriter().write({})).rows.size(), 1u);

    auto tasks = sample_tasks();
    std::string long_notes;
    for (int i = 0; i < 40000; ++i) long_notes += "长";
    tasks[0].notes = long_notes;
    const auto back = TaskImport::read(XlsxReader().read(XlsxTaskWriter().write(tasks)));
    EXPECT_EQ(back[0].notes->size(), 32767u * 3);
}

TEST(XlsxTaskWriterTest, JoinsPredecessorsWithEnumerationComma) {
    EXPECT_EQ(join_predecessors({}), "");
    EXPECT_EQ(join_predecessors({4}), "4");
    EXPECT_EQ(join_predecessors({1, 12, 3}), "1、12、3");
    using schedule::LinkType;
    EXPECT_EQ(join_predecessors({1, 12, 3}, {{LinkType::FS, 2}, {LinkType::SS, -1}}),
              "1FS+2、12SS-1、3");
}

}  // namespace
}  // namespace gantt::exchange
