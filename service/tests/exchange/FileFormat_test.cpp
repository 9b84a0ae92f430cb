/*
 * Checks that a file's kind is worked out from its bytes alone, and that the reader built on this
 * handles both CSV and JSON backups. A table of cases drives one parameterised test: a case with a
 * format must be recognised, and a case without one must throw an ExchangeError with status 400
 * and the exact message. Two separate messages are told apart, one for unsupported content and one
 * for text in the wrong encoding.
 */
#include "FileFormat.h"

#include <gtest/gtest.h>

#include <random>

#include "ExchangeError.h"
#include "TaskFileReader.h"

namespace gantt::exchange {
namespace {

struct FormatCase {
    const char* name;
    // Cases with embedded zero bytes pass an explicit length, because a bare literal would end at
    // its first zero: the PNG case is 16 bytes, not 8.
    std::string bytes;
    std::optional<FileFormat> format;  // nothing: refused
    const char* detail;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixed seed yields the same bytes on each run, so the verdict on them cannot vary.
std::string random_bytes(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (auto& ch : s) ch = static_cast<char>(rng());
    return s;
}

const char* const kUnsupported = "不支持的文件格式";
const char* const kEncoding = "文件不是 UTF-8 编码的 CSV：请在表格程序中另存为“CSV UTF-8”后再导入";

class FileFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FileFormatTest, JudgedByContent) {
    const auto& c = GetParam();
    if (c.format) {
        EXPECT_EQ(detect_format(c.bytes), *c.format);
        return;
    }
    // FAIL() leaves the test when nothing is thrown. An exception of another type is not caught
    // here and fails the test too.
    try {
        detect_format(c.bytes);
        FAIL() << "accepted";
    } catch (const ExchangeError& e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_STREQ(e.detail(), c.detail);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileFormatTest,
    ::testing::Values(
        FormatCase{"zip", "PK\x03\x04rest", FileFormat::Xlsx, nullptr},
        FormatCase{"json", "\xEF\xBB\xBF  {\"tasks\": []}", FileFormat::Backup, nullptr},
        FormatCase{"csv", "任务名称,开始日期\n", FileFormat::Csv, nullptr},
        FormatCase{"csv_quoted_semicolon", "\"序号\";\"任务名称\"\r\n", FileFormat::Csv, nullptr},
        FormatCase{"csv_title_row", "计划\n任务名称,开始日期,结束日期\n", FileFormat::Csv, nullptr},
        FormatCase{"empty", "", std::nullopt, "文件为空"},
        FormatCase{"plain_text", "hello, world\n", std::nullopt, kUnsupported},
        FormatCase{"random", random_bytes(4096), std::nullopt, kUnsupported},
        FormatCase{"gbk_csv",
                   "\xC8\xCE\xCE\xF1\xC3\xFB\xB3\xC6,\xBF\xAA\xCA\xBC\xC8\xD5\xC6\xDA\r\n",
                   std::nullopt, kEncoding},
        FormatCase{"utf16_text", std::string("\xFF\xFE\x7B\x4E\x00\x00", 6), std::nullopt,
                   kEncoding},
        FormatCase{"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), std::nullopt,
                   kUnsupported}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskFileReaderTest, DispatchesEachKind) {
    // Semicolons separate the cells, and the unpadded 2024/1/2 must come back as 2024-01-02.
    const auto csv = TaskFileReader().read("任务名称;开始日期;结束日期\nA;2024/1/2;2024/1/3\n");
    ASSERT_EQ(csv.tasks.size(), 1u);
    EXPECT_EQ(csv.tasks[0].start_date, "2024-01-02");
    const auto backup = TaskFileReader().read(
        R"({"tasks":[{"id":5,"name":"X","start_date":"2024-01-01","end_date":"2024-01-02"}]})");
    ASSERT_EQ(backup.tasks.size(), 1u);
    EXPECT_EQ(backup.tasks[0].key, 5);
}

}  // namespace
}  // namespace gantt::exchange
