/*
 * Checks how BackupReader turns the JSON text of a backup into tasks, people and scheduling
 * settings. Whole sample backups are read and compared field by field, while a table of faulty
 * ones fixes the exact message of each refusal. Refusals arrive as ExchangeError, whose detail()
 * is the text compared. The nesting limit is tested on its own, together with the json_depth()
 * helper.
 */
#include "BackupReader.h"

#include <gtest/gtest.h>

#include "ExchangeError.h"

namespace gantt::exchange {
namespace {

// Task 11 carries what has to be filtered. Its assignee 99 is not among the people 7 and 8, and of
// its links [10, 404, 11, 10] the 404 is no task in the file, 11 is the task itself and the second
// 10 is a repeat, which leaves {10}.
TEST(BackupReaderTest, KeepsLinksAndAssigneesByOldIds) {
    const auto bundle = BackupReader().read(R"({
      "format": "lumora-gantt-backup", "format_version": 1, "exported_at": "2024-05-01T08:00:00Z",
      "project": {"id": 3, "name": "P"},
      "tasks": [
        {"id": 10, "name": "A", "start_date": "2024-05-01", "end_date": "2024-05-03", "progress": 20,
         "status": "in_progress", "notes": null, "is_milestone": false, "assignee_id": 7,
         "assignee_name": "张三", "color": "#6366f1", "dependencies": []},
        {"id": 11, "name": "B", "start_date": "2024-05-04", "end_date": "2024-05-04",
         "status": "completed", "is_milestone": true, "assignee_id": 99, "dependencies": [10, 404, 11, 10]}
      ],
      "resources": [{"id": 7, "name": "张三", "role": "开发"}, {"id": 8, "name": "李四", "role": null}],
      "baselines": []})");
    // The sizes are asserted, not just expected, because the lines below index into both lists.
    ASSERT_EQ(bundle.tasks.size(), 2u);
    ASSERT_EQ(bundle.resources.size(), 2u);
    EXPECT_EQ(bundle.resources[0].key, 7);
    EXPECT_EQ(bundle.resources[0].role, "开发");
    // A null role in the file reads as an empty string.
    EXPECT_EQ(bundle.resources[1].role, "");
    const auto& a = bundle.tasks[0];
    EXPECT_EQ(a.key, 10);
    EXPECT_EQ(a.assignee_key, 7);
    EXPECT_EQ(a.progress, 20);
    EXPECT_EQ(a.color, "#6366f1");
    const auto& b = bundle.tasks[1];
    EXPECT_TRUE(b.is_milestone);
    EXPECT_FALSE(b.assignee_key) << "a person the backup does not hold is dropped";
    EXPECT_EQ(b.predecessors, (std::vector<std::int64_t>{10}))
        << "unknown, self and repeated links dropped";
}

// Each parameter pairs the text of a backup with the complete detail expected for it.
class BackupFaultTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// FAIL() ends the test when read() returns normally. An exception of another type is not caught
// here, so GoogleTest reports it as a failure too.
TEST_P(BackupFaultTest, IsRefusedWithDetail) {
    try {
        BackupReader().read(GetParam().first);
        FAIL() << "accepted";
    } catch (const ExchangeError& e) {
        EXPECT_STREQ(e.detail(), GetParam().second);
    }
}

// Messages count items from 1 and name one fault per file, so the order of checks matters: the
// task with id "1" in quotes also lacks its dates, yet the id is what gets reported. With the key
// `tasks` given twice the later, empty array counts, and the bad task in the first is not
// mentioned. In the last case tasks 1 and 2 name each other as parent, which closes a loop.
INSTANTIATE_TEST_SUITE_P(
    Faults, BackupFaultTest,
    ::testing::Values(
        std::pair{"{\"tasks\": [", "备份文件格式无效: 不是有效的 JSON"},
        std::pair{R"({"format":"other","tasks":[]})", "备份文件格式无效: 不是本程序的备份"},
        std::pair{R"({"format_version":4,"tasks":[]})", "备份文件的版本较新，请升级程序后再导入"},
        std::pair{"{\"project\": {}}", "备份文件格式无效: 缺少 tasks"},
        std::pair{"{\"tasks\": {}}", "备份文件格式无效: tasks 应为数组"},
        std::pair{"{\"tasks\": []}", "备份文件中没有可导入的任务"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-02-30","end_date":"2024-03-01"}]})",
            "备份文件中第 1 个任务: start_date 不是有效日期「2024-02-30」"},
        std::pair{R"({"tasks":[{"id":"1","name":"A"}]})", "备份文件中第 1 个任务: id 应为整数"},
        std::pair{
            R"({"tasks":[{"id":1,"name":" ","start_date":"2024-01-01","end_date":"2024-01-01"}]})",
            "备份文件中第 1 个任务: 名称不能为空"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01","end_date":"2024-01-01","progress":101}]})",
            "备份文件中第 1 个任务: progress 应为 0 到 100 的整数"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01","end_date":"2024-01-01","status":"done"}]})",
            "备份文件中第 1 个任务: 无法识别的状态「done」"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01","end_date":"2024-01-01"},
                              {"id":1,"name":"B","start_date":"2024-01-01","end_date":"2024-01-01"}]})",
            "备份文件格式无效: 任务 id 重复"},
        // Items are read as the parser meets them; the faults still come in the
        // order of the header, then people, then tasks, wherever they stand in the file.
        std::pair{R"({"tasks":[{"id":"1"}],"format_version":4})",
                  "备份文件的版本较新，请升级程序后再导入"},
        std::pair{R"({"tasks":[{"id":"1"}],"resources":[{"id":1,"name":""}]})",
                  "备份文件中第 1 个负责人: 名称不能为空"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01","end_date":"2024-01-01"},
                             [1], 2]})",
            "备份文件中第 2 个任务: 不是对象"},
        std::pair{R"({"tasks":[{"id":"1"}],"tasks":[]})", "备份文件中没有可导入的任务"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01","end_date":"2024-01-01",
                          "dependencies":[2],"links":[{"predecessor_id":2,"type":"XY"}]}]})",
            "备份文件中第 1 个任务的前置任务: 类型无效「XY」"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01","end_date":"2024-01-01"}],
                      "calendar":{"working_weekdays":[]}})",
            "备份文件中的工作日历: 至少需要一个工作日"},
        std::pair{
            R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01","end_date":"2024-01-01","parent_id":2},
                         {"id":2,"name":"B","start_date":"2024-01-01","end_date":"2024-01-01","parent_id":1}]})",
            "备份文件格式无效: 任务层级形成循环"}));

// In this sample `dependencies` and `links` name the same predecessors in the same order, and 404
// is again a task the file does not hold.
TEST(BackupReaderTest, Version2CarriesLinkKindsModesAndTheCalendar) {
    const auto bundle = BackupReader().read(R"({
      "format": "lumora-gantt-backup", "format_version": 2,
      "project": {"id": 3, "name": "P", "auto_schedule": true},
      "calendar": {"working_weekdays": [1, 2, 3, 4, 5],
                   "exceptions": [{"date": "2026-10-10", "working": true},
                                  {"date": "2026-10-01", "working": false}]},
      "tasks": [
        {"id": 10, "name": "A", "start_date": "2026-03-02", "end_date": "2026-03-04"},
        {"id": 11, "name": "B", "start_date": "2026-03-05", "end_date": "2026-03-06",
         "dependencies": [404, 10], "manual": true, "not_before": "2026-03-01",
         "links": [{"predecessor_id": 404, "type": "FF"},
                   {"predecessor_id": 10, "type": "SS", "lag": -2}]}]})");
    ASSERT_TRUE(bundle.scheduling);
    EXPECT_TRUE(bundle.scheduling->auto_schedule);
    // Weekdays 1 to 5 become the bits 0 to 4: 1 + 2 + 4 + 8 + 16 = 31, which is 0x1f.
    EXPECT_EQ(bundle.scheduling->working_weekdays, 0x1f);
    ASSERT_EQ(bundle.scheduling->exceptions.size(), 2u);
    // The file lists the working day 2026-10-10 first, so a false here shows that 2026-10-01 was
    // moved ahead of it.
    EXPECT_FALSE(bundle.scheduling->exceptions[0].working) << "sorted by date";
    const auto& b = bundle.tasks[1];
    EXPECT_EQ(b.predecessors, (std::vector<std::int64_t>{10}));
    // Dropping 404 must remove its FF as well. If only the ids were filtered, link 10 would take
    // over FF in place of its own SS with lag -2.
    EXPECT_EQ(b.predecessor_kinds, (std::vector<schedule::LinkKind>{{schedule::LinkType::SS, -2}}))
        << "the kind stays with its link when another is dropped";
    EXPECT_TRUE(b.manual);
    EXPECT_EQ(b.not_before, "2026-03-01");
    EXPECT_FALSE(bundle.tasks[0].manual);
    // Version 1 carries none of it.
    EXPECT_FALSE(BackupReader()
                     .read(R"({"tasks":[{"id":1,"name":"A","start_date":"2024-01-01",
                                         "end_date":"2024-01-01"}]})")
                     .scheduling);
}

// The brackets balance, so the long text is valid JSON and a syntax error cannot be what makes
// read() throw.
TEST(BackupReaderTest, DeepNestingIsRefusedBeforeParsing) {
    const std::string deep =
        "{\"tasks\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_THROW(BackupReader().read(deep), ExchangeError);
    // The depth counts the outer object, the array in `b` and the object inside it, which makes 3.
    // The brackets within the string "[[[[" must not count.
    EXPECT_EQ(json_depth(R"({"a":"[[[[","b":[{}]})"), 3);
}

}  // namespace
}  // namespace gantt::exchange
