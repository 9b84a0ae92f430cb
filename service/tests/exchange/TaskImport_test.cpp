/*
 * Checks how CSV rows become tasks. Each input runs through CsvReader and then TaskImport, so the
 * two are tested together. The first tests cover accepted input: header matching, defaults,
 * numbering, predecessor links and the tree built from outline levels. A table of faulty files
 * then drives one parameterised test, which compares the whole error text, including the row and
 * column it names.
 */
#include "TaskImport.h"

#include <gtest/gtest.h>

#include "CsvReader.h"
#include "ExchangeError.h"

namespace gantt::exchange {
namespace {

// Either stage may throw, and the error reaches the caller unchanged.
std::vector<ExchangeTask> import_csv(const std::string& csv) {
    return TaskImport::read(CsvReader().read(csv));
}

TEST(TaskImportTest, ReadsEveryColumnInAnyOrderIgnoringUnknownOnes) {
    // The title line has no column names, so the header is found on the second line. The column
    // 外部编号 is unknown and must be passed over without shifting its neighbours.
    const auto tasks = import_csv(
        "项目任务表\n"  // a title above the header
        "颜色,结束日期,外部编号,任务名称,开始日期,序号,进度,状态,负责人,里程碑,前置任务,备注\n"
        "#AABBCC,2024/5/3,X-1,设计,2024-05-01,10,50%,推进中,张三,否,,初稿\n"
        ",2024-05-09,X-2,评审,2024/5/4,20,100,completed,,是,10,\n"
        ",2024-05-12,X-3,发布,2024-05-10,30,,,,,\"10、20\",\n");
    ASSERT_EQ(tasks.size(), 3u);
    const auto& a = tasks[0];
    EXPECT_EQ(a.key, 10);
    EXPECT_EQ(a.name, "设计");
    EXPECT_EQ(a.start_date, "2024-05-01");
    EXPECT_EQ(a.end_date, "2024-05-03");
    EXPECT_EQ(a.progress, 50);
    EXPECT_EQ(a.status, "in_progress");
    EXPECT_EQ(a.assignee_name, "张三");
    EXPECT_FALSE(a.is_milestone);
    EXPECT_EQ(a.notes, "初稿");
    EXPECT_EQ(a.color, "#AABBCC");
    EXPECT_EQ(tasks[1].status, "completed");
    EXPECT_TRUE(tasks[1].is_milestone);
    EXPECT_EQ(tasks[1].predecessors, (std::vector<std::int64_t>{10}));
    // An empty optional cell gives no value at all, not an empty string.
    EXPECT_FALSE(tasks[1].notes);
    const auto& c = tasks[2];
    // The last row leaves progress and status blank, so these are the defaults.
    EXPECT_EQ(c.progress, 0);
    EXPECT_EQ(c.status, "not_started");
    EXPECT_EQ(c.predecessors, (std::vector<std::int64_t>{10, 20}));
    EXPECT_FALSE(c.color);
}

TEST(TaskImportTest, WithoutOrdinalColumnRowsAreNumberedAndBlankRowsSkipped) {
    // The row of blanks uses up no number: B becomes 2, not 3, and its predecessor 1 is A.
    const auto tasks = import_csv(
        "任务名称,开始日期,结束日期,前置任务\n"
        "A,2024-01-01,2024-01-02,\n"
        " , ,\n"
        "B,2024-01-03,2024-01-04,1\n");
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].key, 1);
    EXPECT_EQ(tasks[1].key, 2);
    EXPECT_EQ(tasks[1].predecessors, (std::vector<std::int64_t>{1}));
}

TEST(TaskImportTest, PredecessorSeparatorsAreAllAccepted) {
    // D needs quotes because its list contains the CSV separator. It also repeats 1, which must be
    // kept once. E uses full-width punctuation, which does not split CSV cells and so needs no
    // quotes.
    const auto tasks = import_csv(
        "序号,任务名称,开始日期,结束日期,前置任务\n"
        "1,A,2024-01-01,2024-01-01,\n2,B,2024-01-01,2024-01-01,\n3,C,2024-01-01,2024-01-01,\n"
        "4,D,2024-01-01,2024-01-01,\"1,2;3 1\"\n5,E,2024-01-01,2024-01-01,1，2；3\n");
    EXPECT_EQ(tasks[3].predecessors, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(tasks[4].predecessors, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(TaskImportTest, PredecessorsMayCarryALinkTypeAndLag) {
    // The type may be in lower case and the lag may be negative: 2ss-1 is a start-to-start link to
    // task 2 with lag -1. The first link to a task wins, so 1sf does not replace 1FS+2.
    const auto tasks = import_csv(
        "序号,任务名称,开始日期,结束日期,前置任务\n"
        "1,A,2024-01-01,2024-01-01,\n2,B,2024-01-01,2024-01-01,\n"
        "3,C,2024-01-01,2024-01-01,1FS+2、2ss-1、1sf\n4,D,2024-01-01,2024-01-01,2、3FF\n");
    using schedule::LinkKind;
    using schedule::LinkType;
    EXPECT_EQ(tasks[2].predecessors, (std::vector<std::int64_t>{1, 2}));
    // Kinds run parallel to predecessors by index, so a dropped link must be missing from both
    // lists.
    EXPECT_EQ(tasks[2].predecessor_kinds,
              (std::vector<LinkKind>{{LinkType::FS, 2}, {LinkType::SS, -1}}))
        << "a second link to the same task is dropped";
    EXPECT_EQ(tasks[3].predecessors, (std::vector<std::int64_t>{2, 3}));
    // A bare number gets the default kind, even beside a typed link in the same cell. A type
    // without a lag gets lag 0.
    EXPECT_EQ(schedule::link_kind(tasks[3].predecessor_kinds, 0), LinkKind{});
    EXPECT_EQ(schedule::link_kind(tasks[3].predecessor_kinds, 1), (LinkKind{LinkType::FF, 0}));
}

// Each row's parent is the nearest row above it one level up; places follow
// the file; WBS codes are read past, even when they disagree.
TEST(TaskImportTest, OutlineLevelsBuildTheTree) {
    // 细化 has level 3 and goes under 设计, the nearest level 2 above it, although its WBS code 9.9.9
    // fits nowhere.
    const auto tasks = import_csv(
        "序号,任务名称,开始日期,结束日期,前置任务,大纲级别,WBS\n"
        "1,阶段一,2024-01-01,2024-01-09,,1,1\n"
        "2,设计,2024-01-01,2024-01-02,,2,1.1\n"
        "3,细化,2024-01-03,2024-01-04,2,3,9.9.9\n"
        "4,评审,2024-01-05,2024-01-09,3,2,1.2\n"
        "5,阶段二,2024-01-10,2024-01-12,1,1,2\n"
        "6,实施,2024-01-10,2024-01-12,,2,2.1\n"
        "7,收尾,2024-01-13,2024-01-13,,,\n");  // left blank: at the top
    // The position counts from 0 among tasks with the same parent, not over the whole file. The
    // defaulted comparison is what lets two vectors of places be compared.
    struct Place {
        std::optional<std::int64_t> parent;
        int position;
        int level;
        bool operator==(const Place&) const = default;
    };
    std::vector<Place> places;
    for (const auto& t : tasks) places.push_back({t.parent_key, t.position, t.outline_level});
    // 评审 is the second child of task 1, hence {1, 1, 2}. 收尾 is the third task at the top, hence
    // position 2 and level 1 with no parent.
    const std::vector<Place> want{{std::nullopt, 0, 1}, {1, 0, 2}, {2, 0, 3},           {1, 1, 2},
                                  {std::nullopt, 1, 1}, {5, 0, 2}, {std::nullopt, 2, 1}};
    EXPECT_TRUE(places == want);
    // Nesting leaves links alone: the second phase still depends on the first.
    EXPECT_EQ(tasks[4].predecessors, (std::vector<std::int64_t>{1}));

    // Without an outline column the tasks form a flat list at level 1.
    const auto flat = import_csv("任务名称,开始日期,结束日期\nA,2024-01-01,2024-01-02\n");
    EXPECT_FALSE(flat[0].parent_key);
    EXPECT_EQ(flat[0].outline_level, 1);
}

struct BadCase {
    const char* name;
    const char* csv;
    const char* detail;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Without it, failures would print the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class TaskImportErrorTest : public ::testing::TestWithParam<BadCase> {};

// The import must throw, as FAIL() ends the test if it returns. The text is compared in full, so
// rewording a message in the importer means changing the table below.
TEST_P(TaskImportErrorTest, NamesRowAndColumn) {
    try {
        import_csv(GetParam().csv);
        FAIL() << "accepted";
    } catch (const ExchangeError& e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_STREQ(e.detail(), GetParam().detail);
    }
}

// This is a macro because adjacent string literals are joined at compile time, which a variable
// could not do. Rows may stop early and the missing cells count as blank, so a case fills in cells
// only up to the column it tests: in 1,A,2024-01-01,2024-01-01,0,,,7 the 7 lands under 前置任务.
#define HEADER "序号,任务名称,开始日期,结束日期,进度,状态,里程碑,前置任务,颜色\n"
// Row numbers count the header as row 1, so the first task is row 2. Cases that expect a later row
// put valid rows first, which shows that those are accepted. In the last case 2024/5/9 must be
// converted before it is compared: as plain text it would sort after 2024-05-10, because '/' comes
// after '-'. The row above it shows that equal start and end dates are allowed.
INSTANTIATE_TEST_SUITE_P(
    Faults, TaskImportErrorTest,
    ::testing::Values(
        BadCase{"missing_column", "任务名称,开始日期\nA,2024-01-01\n", "缺少必需的列「结束日期」"},
        BadCase{"duplicate_column", "任务名称,开始日期,结束日期,任务名称\n",
                "表头中的列「任务名称」重复"},
        BadCase{"no_rows", HEADER, "文件中没有可导入的任务"},
        BadCase{"invalid_date", HEADER "1,A,2024-01-01,2024-01-02\n2,B,2024-02-30,2024-03-01\n",
                "第 3 行「开始日期」: 不是有效日期「2024-02-30」"},
        BadCase{"empty_date", HEADER "1,A,2024-01-01,\n", "第 2 行「结束日期」: 不能为空"},
        BadCase{"blank_name", HEADER "1,  ,2024-01-01,2024-01-01\n",
                "第 2 行「任务名称」: 不能为空"},
        BadCase{"progress_fraction", HEADER "1,A,2024-01-01,2024-01-01,12.5\n",
                "第 2 行「进度」: 应为 0 到 100 的整数，而不是「12.5」"},
        BadCase{"progress_range", HEADER "1,A,2024-01-01,2024-01-01,101\n",
                "第 2 行「进度」: 应为 0 到 100 的整数，而不是「101」"},
        BadCase{"progress_negative", HEADER "1,A,2024-01-01,2024-01-01,-1\n",
                "第 2 行「进度」: 应为 0 到 100 的整数，而不是「-1」"},
        BadCase{"status", HEADER "1,A,2024-01-01,2024-01-01,0,完成\n",
                "第 2 行「状态」: 无法识别的状态「完成」，应为待启动、推进中、已闭环或已逾期"},
        BadCase{"milestone", HEADER "1,A,2024-01-01,2024-01-01,0,,maybe\n",
                "第 2 行「里程碑」: 应为“是”或“否”，而不是「maybe」"},
        BadCase{"unknown_predecessor", HEADER "1,A,2024-01-01,2024-01-01,0,,,7\n",
                "第 2 行「前置任务」: 序号 7 不在文件中"},
        BadCase{"self_predecessor", HEADER "1,A,2024-01-01,2024-01-01,0,,,1\n",
                "第 2 行「前置任务」: 任务不能以自身为前置任务"},
        BadCase{
            "predecessor_lag_without_type",
            HEADER "1,A,2024-01-01,2024-01-01\n"
                   "2,B,2024-01-01,2024-01-01,0,,,1+2\n",
            "第 3 行「前置任务」: 应为以“、”分隔的序号（可带类型与间隔，如 3FS+2），而不是「1+2」"},
        BadCase{"predecessor_typed_unknown", HEADER "1,A,2024-01-01,2024-01-01,0,,,7SS\n",
                "第 2 行「前置任务」: 序号 7 不在文件中"},
        BadCase{
            "bad_predecessor", HEADER "1,A,2024-01-01,2024-01-01,0,,,x\n",
            "第 2 行「前置任务」: 应为以“、”分隔的序号（可带类型与间隔，如 3FS+2），而不是「x」"},
        BadCase{"duplicate_ordinal",
                HEADER "1,A,2024-01-01,2024-01-01\n1,B,2024-01-01,2024-01-01\n",
                "第 3 行「序号」: 序号 1 与第 2 行重复"},
        BadCase{"bad_ordinal", HEADER "0,A,2024-01-01,2024-01-01\n",
                "第 2 行「序号」: 应为正整数，而不是「0」"},
        BadCase{"colour", HEADER "1,A,2024-01-01,2024-01-01,0,,,,red\n",
                "第 2 行「颜色」: 不是有效颜色「red」，应为 #rrggbb"},
        BadCase{"outline_starts_below_the_top",
                "任务名称,开始日期,结束日期,大纲级别\nA,2024-01-01,2024-01-01,2\n",
                "第 2 行「大纲级别」: 第一个任务应为 1 级，而不是 2 级"},
        BadCase{"outline_jumps_a_level",
                "任务名称,开始日期,结束日期,大纲级别\nA,2024-01-01,2024-01-01,1\n"
                "B,2024-01-01,2024-01-01,2\nC,2024-01-01,2024-01-01,1\n"
                "D,2024-01-01,2024-01-01,3\n",
                "第 5 行「大纲级别」: 从上一行的 1 级跳到 3 级，每行最多比上一行深一级"},
        BadCase{"outline_fraction",
                "任务名称,开始日期,结束日期,大纲级别\nA,2024-01-01,2024-01-01,1.5\n",
                "第 2 行「大纲级别」: 应为不小于 1 的整数，而不是「1.5」"},
        BadCase{"outline_zero", "任务名称,开始日期,结束日期,大纲级别\nA,2024-01-01,2024-01-01,0\n",
                "第 2 行「大纲级别」: 应为不小于 1 的整数，而不是「0」"},
        BadCase{"end_before_start", HEADER "1,A,2024-05-10,2024-05-10\n2,B,2024-05-10,2024/5/9\n",
                "第 3 行「结束日期」: 结束日期不能早于开始日期"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef HEADER

}  // namespace
}  // namespace gantt::exchange
