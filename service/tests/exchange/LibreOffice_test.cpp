// The export opened by a real spreadsheet program, and a workbook that program
// writes imported back. Skipped where LibreOffice is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "TaskFileReader.h"
#include "XlsxTaskWriter.h"

namespace gantt::exchange {
namespace {

namespace fs = std::filesystem;

class LibreOfficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A non-zero status means the shell found no such command. The skip returns before dir_ is
        // set, and TearDown still runs, so an empty dir_ tells it there is nothing to delete.
        if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "soffice is not installed";
        }
        // The process id keeps parallel runs apart, and the clock count separates tests within one
        // process.
        dir_ = fs::temp_directory_path() /
               ("lumora-lo-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before convert starts another process on it.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) {
        // Binary mode and stream buffer iterators keep each byte, including whitespace. A file
        // that cannot be opened yields an empty string.
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Converts a file in dir_ with a private profile, under a time limit. CSV
    // input is read as UTF-8 with comma separators.
    // The result goes to `outdir` (under dir_) when given.
    void convert(const std::string& input, const std::string& filter,
                 const std::string& outdir = "") {
        const fs::path out = outdir.empty() ? dir_ : dir_ / outdir;
        fs::create_directories(out);
        // The quotes are needed because filter names hold spaces and parentheses. The input name
        // is relative, which works because the command first changes to dir_. In the input filter,
        // 44 and 34 are the character codes of the comma and the double quote.
        const std::string cmd = "cd '" + dir_.string() + "' && timeout 180 soffice --headless " +
                                "-env:UserInstallation=file://" + (dir_ / "profile").string() +
                                " --infilter=CSV:44,34,76,1 --convert-to '" + filter +
                                "' --outdir '" + out.string() + "' '" + input + "' >/dev/null 2>&1";
        // When the time limit is hit, timeout itself exits non-zero, so a hang fails here like a
        // failed conversion.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    fs::path dir_;
};

TEST_F(LibreOfficeTest, ExportShowsDatesAndLabels) {
    ExchangeTask a;
    a.key = 1;
    // Text that looks like a formula: if it were stored as one, the CSV would show 2 instead of
    // =1+1.
    a.name = "=1+1";
    a.start_date = "2024-05-01";
    a.end_date = "2024-05-10";
    a.progress = 40;
    a.status = "in_progress";
    a.assignee_name = "张三";
    // Copying keeps progress at 40, which is why both expected rows show it. The fields that
    // should differ are overwritten below.
    ExchangeTask b = a;
    b.key = 2;
    b.name = "验收";
    b.start_date = "2024-12-31";
    b.end_date = "2025-01-02";
    b.status = "delayed";
    b.is_milestone = true;
    b.predecessors = {1};
    b.assignee_name.reset();
    write("tasks.xlsx", XlsxTaskWriter().write({a, b}));
    // Filter options: comma separated, UTF-8 (76), first line 1, text as shown.
    convert("tasks.xlsx", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true");
    const std::string csv = read("tasks.csv");
    // A substring search lets further columns follow the colour column without failing the test.
    EXPECT_NE(
        csv.find("序号,任务名称,开始日期,结束日期,进度,状态,负责人,里程碑,前置任务,备注,颜色"),
        std::string::npos)
        << csv;
    EXPECT_NE(csv.find("1,=1+1,2024-05-01,2024-05-10,40,推进中,张三,否"), std::string::npos) << csv;
    // The two commas after the status enclose the missing assignee, and the final 1 is the key of
    // the predecessor.
    EXPECT_NE(csv.find("2,验收,2024-12-31,2025-01-02,40,已逾期,,是,1"), std::string::npos) << csv;
}

TEST_F(LibreOfficeTest, WorkbookWrittenByLibreOfficeImports) {
    // The column order differs from the export's, with the ordinal last, so cells have to be
    // matched by header. Statuses come both as labels and as the code not_started.
    write("plan.csv",
          "任务名称,开始日期,结束日期,进度,状态,里程碑,前置任务,负责人,序号\n"
          "设计,2024-05-01,2024-05-03,50,推进中,否,,张三,1\n"
          "评审,2024-05-06,2024-05-06,0,待启动,是,1,,2\n"
          "发布,2024-05-07,2024-05-09,0,not_started,否,1、2,李四,3\n");
    convert("plan.csv", "xlsx:Calc MS Excel 2007 XML");
    const auto bundle = TaskFileReader().read(read("plan.xlsx"));
    ASSERT_EQ(bundle.tasks.size(), 3u);
    EXPECT_EQ(bundle.tasks[0].name, "设计");
    EXPECT_EQ(bundle.tasks[0].start_date, "2024-05-01");
    EXPECT_EQ(bundle.tasks[0].end_date, "2024-05-03");
    EXPECT_EQ(bundle.tasks[0].progress, 50);
    EXPECT_EQ(bundle.tasks[0].status, "in_progress");
    EXPECT_EQ(bundle.tasks[0].assignee_name, "张三");
    EXPECT_TRUE(bundle.tasks[1].is_milestone);
    // Predecessors name the ordinals from the last column, so this 1 is 设计.
    EXPECT_EQ(bundle.tasks[1].predecessors, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(bundle.tasks[2].predecessors, (std::vector<std::int64_t>{1, 2}));
}

// A three-level plan saved again by LibreOffice keeps its outline.
TEST_F(LibreOfficeTest, OutlineSurvivesBeingSavedByLibreOffice) {
    // The parent is only the expected answer, given as the key of another row. It is never copied
    // into the exported tasks.
    struct Row {
        const char* name;
        int level;
        const char* wbs;
        std::optional<std::int64_t> parent;
    };
    // Keys follow the row order from 1, so 草图 and 定稿 at level 3 belong to 设计 with key 2, while 评审
    // steps back to level 2 under key 1. Reordering rows means renumbering the parents.
    const std::vector<Row> plan{
        {"阶段一", 1, "1", std::nullopt}, {"设计", 2, "1.1", 1}, {"草图", 3, "1.1.1", 2},
        {"定稿", 3, "1.1.2", 2},          {"评审", 2, "1.2", 1}, {"阶段二", 1, "2", std::nullopt}};
    std::vector<ExchangeTask> tasks;
    for (const Row& row : plan) {
        ExchangeTask t;
        // The size is taken before the push, giving keys 1 to 6.
        t.key = static_cast<std::int64_t>(tasks.size() + 1);
        t.name = row.name;
        t.start_date = "2024-05-01";
        t.end_date = "2024-05-02";
        t.outline_level = row.level;
        t.wbs = row.wbs;
        tasks.push_back(t);
    }
    write("plan.xlsx", XlsxTaskWriter().write(tasks));
    // The separate output directory is needed because input and output share the name plan.xlsx.
    // Reading saved/plan.xlsx proves that the file came from LibreOffice and not straight from our
    // writer.
    convert("plan.xlsx", "xlsx:Calc MS Excel 2007 XML", "saved");
    const auto back = TaskFileReader().read(read("saved/plan.xlsx")).tasks;
    ASSERT_EQ(back.size(), plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(back[i].name, plan[i].name);
        EXPECT_EQ(back[i].outline_level, plan[i].level) << plan[i].name;
        // No parent_key was set before the export, so the value compared here was rebuilt from the
        // outline in the saved workbook.
        EXPECT_EQ(back[i].parent_key, plan[i].parent) << plan[i].name;
    }
}

}  // namespace
}  // namespace gantt::exchange
