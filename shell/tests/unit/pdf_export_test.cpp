/*
 * Checks PDF export in two stages: turning JSON arguments into a checked request or a refusal
 * text, and running a request through to a file in the download folder. The parsing tests mostly
 * start from one valid request and change it. The export tests use a fake printer that writes its
 * file at once but holds back the callback, so a test decides what happens between start and
 * finish. An export prints to a hidden file, which takes a free name when complete and is removed
 * on failure.
 */
#include "app/pdf_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "temp_dir.h"

namespace lumora::shell {
namespace {

using nlohmann::json;

// Left differs from the other margins, so swapped sides or a value cut to a whole number would
// show.
json valid_args() {
    return {{"file_name", "甘特图_2026-03-01"},
            {"paper", "A3"},
            {"orientation", "landscape"},
            {"margins_mm", {{"top", 10}, {"right", 10}, {"bottom", 10}, {"left", 12.5}}},
            {"pages", {"<svg><text>甘特图</text></svg>", "<svg/>"}}};
}

TEST(PdfExportRequest, ReadsAValidRequest) {
    auto parsed = parse_pdf_export_request(valid_args());
    ASSERT_TRUE(std::holds_alternative<PdfExportRequest>(parsed)) << std::get<std::string>(parsed);
    const auto& request = std::get<PdfExportRequest>(parsed);
    EXPECT_EQ(request.file_name, "甘特图_2026-03-01.pdf");
    EXPECT_EQ(request.paper->name, "A3");
    EXPECT_TRUE(request.landscape);
    EXPECT_EQ(request.margins_mm.left, 12.5);
    EXPECT_EQ(request.pages,
              (std::vector<std::string>{"<svg><text>甘特图</text></svg>", "<svg/>"}));
    // A3 is 297 × 420 mm upright; landscape swaps the sides, giving a width of 420.
    EXPECT_EQ(request.width_mm(), 420);
    EXPECT_EQ(request.height_mm(), 297);
}

// Each case changes one field of a valid request; an empty refusal means accepted, and
// then `name` is the file name written.
TEST(PdfExportRequest, ChecksEveryField) {
    struct Case {
        std::string field;
        json value;
        std::string refusal;
        std::string name = {};
    };
    // Already refused at exactly kFileNameMaxBytes bytes, with no .pdf ending of its own.
    const std::string huge(kFileNameMaxBytes, 'a');
    // The margin limits are tested from both sides: 0 and 100 pass, -1 and 101 do not. Paper names
    // are case-sensitive, while an upper-case .PDF ending is accepted and kept. One page over
    // kPagesMax has its own refusal, apart from the one for malformed pages.
    const Case cases[] = {
        {"file_name", "计划.PDF", "", "计划.PDF"},
        {"file_name", "a", "", "a.pdf"},
        {"file_name", "报告 v2.pdf", "", "报告 v2.pdf"},
        {"file_name", "", "文件名无效"},
        {"file_name", ".hidden", "文件名无效"},
        {"file_name", "..", "文件名无效"},
        {"file_name", "../up", "文件名无效"},
        {"file_name", "a/b", "文件名无效"},
        {"file_name", "a\\b", "文件名无效"},
        {"file_name", "a\nb", "文件名无效"},
        {"file_name", " padded", "文件名无效"},
        {"file_name", huge, "文件名无效"},
        {"file_name", 42, "文件名无效"},
        {"paper", "Tabloid", ""},
        {"paper", "a4", "不支持的纸张"},
        {"paper", "A0", "不支持的纸张"},
        {"paper", nullptr, "不支持的纸张"},
        {"orientation", "portrait", ""},
        {"orientation", "sideways", "纸张方向无效"},
        {"margins_mm", {{"top", 0}, {"right", 100}, {"bottom", 0}, {"left", 0}}, ""},
        {"margins_mm", {{"top", -1}, {"right", 10}, {"bottom", 10}, {"left", 10}}, "页边距无效"},
        {"margins_mm", {{"top", 101}, {"right", 10}, {"bottom", 10}, {"left", 10}}, "页边距无效"},
        {"margins_mm", {{"top", "10"}, {"right", 10}, {"bottom", 10}, {"left", 10}}, "页边距无效"},
        {"margins_mm", {{"top", 10}, {"right", 10}, {"bottom", 10}}, "页边距无效"},
        {"margins_mm",
         {{"top", 10}, {"right", 10}, {"bottom", 10}, {"left", 10}, {"gutter", 1}},
         "页边距无效"},
        {"margins_mm", json::array({10, 10, 10, 10}), "页边距无效"},
        {"pages", json::array(), "打印文档无效"},
        {"pages", "<svg/>", "打印文档无效"},
        {"pages", {"<svg/>", ""}, "打印文档无效"},
        {"pages", {"<svg/>", 1}, "打印文档无效"},
        {"pages", json(kPagesMax + 1, "<svg/>"), "打印文档过大"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so no change carries over to the next.
        json args = valid_args();
        args[c.field] = c.value;
        const auto parsed = parse_pdf_export_request(args);
        if (c.refusal.empty()) {
            // The refusal in the message is read only when the assertion fails, so std::get does
            // not throw for an accepted request.
            ASSERT_TRUE(std::holds_alternative<PdfExportRequest>(parsed))
                << c.field << "=" << c.value << ": " << std::get<std::string>(parsed);
            if (!c.name.empty()) {
                EXPECT_EQ(std::get<PdfExportRequest>(parsed).file_name, c.name);
            }
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.field << "=" << c.value;
            EXPECT_EQ(std::get<std::string>(parsed), c.refusal) << c.field << "=" << c.value;
        }
    }
}

TEST(PdfExportRequest, RefusesAnythingButTheFiveFields) {
    json extra = valid_args();
    extra["output"] = "/etc/passwd.pdf";
    json missing = valid_args();
    missing.erase("paper");
    // An unknown key and a missing one are both named in the refusal. A valid request wrapped in
    // an array is still not an object.
    const std::pair<json, std::string> cases[] = {
        {extra, "未知参数: output"},
        {missing, "缺少参数: paper"},
        {nullptr, "参数必须是对象"},
        {json::array({valid_args()}), "参数必须是对象"},
    };
    for (const auto& [args, refusal] : cases) {
        const auto parsed = parse_pdf_export_request(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << args.dump().substr(0, 60);
        EXPECT_EQ(std::get<std::string>(parsed), refusal);
    }
}

TEST(PdfExportRequest, NumbersTakenNames) {
    // Counting starts at 2 and stops at the first free number: with the plain name, (2) and (3)
    // taken, the result is (4). A taken (2) does not matter while the plain name is free.
    const std::pair<std::set<std::string>, std::string> cases[] = {
        {{}, "计划.pdf"},
        {{"计划.pdf"}, "计划 (2).pdf"},
        {{"计划.pdf", "计划 (2).pdf", "计划 (3).pdf"}, "计划 (4).pdf"},
        {{"计划 (2).pdf"}, "计划.pdf"},
    };
    for (const auto& [taken, expected] : cases) {
        const auto path = unique_file_path("/d", "计划.pdf", [&](const std::filesystem::path& p) {
            return taken.contains(p.filename().string());
        });
        EXPECT_EQ(path, std::filesystem::path("/d") / expected);
    }
}

// Writes what it is told into the job's file, or fails, and answers when asked to.
class FakePrinter final : public platform::PdfPrinter {
public:
    void print(platform::PdfPrintJob job, std::function<void(std::string)> done) override {
        jobs.push_back(job);
        // The temporary stream closes at the end of this statement, so the content is written out
        // before finish() reports.
        std::ofstream(job.output) << content;
        pending = std::move(done);
    }
    // Emptying pending before the call lets the callback begin another print, which stores a new
    // one. A finish() with no print before it calls an empty function and throws.
    void finish(std::string error = {}) { std::exchange(pending, nullptr)(std::move(error)); }

    std::vector<platform::PdfPrintJob> jobs;
    std::function<void(std::string)> pending;
    std::string content = "%PDF-1.5\n...";
};

class PdfExportsTest : public ::testing::Test {
protected:
    PdfExportRequest request() {
        return std::get<PdfExportRequest>(parse_pdf_export_request(valid_args()));
    }
    // Starts an export and collects its answer.
    void start() {
        exports.start(&printer, request(),
                      [this](platform::CommandResult result) { answers.push_back(result); });
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path() / "下载")) {
            names.push_back(e.path().filename().string());
        }
        // Directory order is unspecified, so the names are sorted. A space sorts before a dot,
        // which puts the "(2)" name ahead of the plain one.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir folder;
    FakePrinter printer;
    // Declared after folder and printer, so it is destroyed before them; the lambda reads folder
    // whenever it is called.
    PdfExports exports{[this] { return std::optional(folder.path() / "下载"); }};
    std::vector<platform::CommandResult> answers;
};

TEST_F(PdfExportsTest, WritesAHiddenFileThatTakesAFreeNameWhenComplete) {
    start();
    ASSERT_EQ(printer.jobs.size(), 1u);
    const auto part = printer.jobs[0].output;
    EXPECT_EQ(part.parent_path(), folder.path() / "下载");
    EXPECT_TRUE(part.filename().string().starts_with(".甘特图_2026-03-01.pdf."));
    EXPECT_EQ(printer.jobs[0].width_mm, 420);
    EXPECT_EQ(printer.jobs[0].title, "甘特图_2026-03-01");
    EXPECT_TRUE(answers.empty());
    printer.finish();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].value, (folder.path() / "下载" / "甘特图_2026-03-01.pdf").string());
    // umask can only be read by setting it, so the old value is put back at once. With a mask of
    // 022 the expected mode is 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(
        std::filesystem::status(folder.path() / "下载" / "甘特图_2026-03-01.pdf").permissions(),
        static_cast<std::filesystem::perms>(0666 & ~mask))
        << "a saved file, readable as the umask allows";

    // The same name again: numbered, the first file kept.
    start();
    printer.finish();
    EXPECT_EQ(answers[1].value, (folder.path() / "下载" / "甘特图_2026-03-01 (2).pdf").string());
    EXPECT_EQ(files(),
              (std::vector<std::string>{"甘特图_2026-03-01 (2).pdf", "甘特图_2026-03-01.pdf"}));
}

TEST_F(PdfExportsTest, LeavesNoFileWhenPrintingFailsOrIsCancelled) {
    struct Case {
        std::string printer_error;
        bool cancel;
        std::string content;
        std::string answer;
    };
    // The last two cases end without a printer error: one is cancelled between start and finish,
    // the other leaves an empty file, which is refused as not being a PDF.
    const Case cases[] = {
        {"磁盘已满", false, "%PDF-1.5", "磁盘已满"},
        {"", true, "%PDF-1.5", "已取消"},
        {"", false, "", "打印结果不是 PDF 文件"},
    };
    for (const Case& c : cases) {
        answers.clear();
        printer.content = c.content;
        start();
        if (c.cancel) {
            EXPECT_TRUE(exports.cancel());
        }
        printer.finish(c.printer_error);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_FALSE(answers[0].value) << c.answer;
        EXPECT_EQ(answers[0].error, c.answer);
        EXPECT_TRUE(files().empty()) << c.answer;
    }
    EXPECT_FALSE(exports.cancel()) << "nothing runs any more";
}

TEST_F(PdfExportsTest, RunsOneExportAtATime) {
    start();
    // Refused at once while the first still waits for its printer. It never reaches the printer,
    // so three starts make two jobs.
    start();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].error, "已有 PDF 正在导出");
    printer.finish();
    start();
    EXPECT_EQ(printer.jobs.size(), 2u) << "free again once the first has answered";
}

}  // namespace
}  // namespace lumora::shell
