/*
 * Checks how CsvReader splits text into numbered rows of sparse cells, covering quotes, the choice
 * of separator, row numbers and refusals. texts() turns a table into plain nested vectors so that
 * whole files can be compared at once.
 */
#include "CsvReader.h"

#include <gtest/gtest.h>

#include "ExchangeError.h"

namespace gantt::exchange {
namespace {

std::vector<std::vector<std::string>> texts(const SheetTable& table) {
    std::vector<std::vector<std::string>> out;
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        for (const auto& [col, cell] : row.cells) {
            // Growing to col + 1 fills skipped columns with empty strings, so "a,,c" gives three
            // cells. This needs cells in ascending column order, since a smaller column would cut
            // the row short.
            cells.resize(col + 1);
            cells[col] = cell.text;
        }
        out.push_back(cells);
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvReaderTest, QuotingFollowsRfc4180) {
    const auto table = CsvReader().read(
        "任务名称,备注\r\n"
        "\"a,b\",\"line1\nline2\"\r\n"
        "\"say \"\"hi\"\"\",plain\r\n");
    EXPECT_EQ(texts(table),
              (Rows{{"任务名称", "备注"}, {"a,b", "line1\nline2"}, {"say \"hi\"", "plain"}}));
}

TEST(CsvReaderTest, SemicolonHeaderAndBomAreRecognised) {
    const auto table = CsvReader().read("\xEF\xBB\xBF任务名称;开始日期\n\"x;y\";2024-05-01\n");
    EXPECT_EQ(texts(table), (Rows{{"任务名称", "开始日期"}, {"x;y", "2024-05-01"}}));
    // A comma inside a semicolon file is plain text.
    EXPECT_EQ(texts(CsvReader().read("a;b;c\n1,5;2;3")),
              (Rows{{"a", "b", "c"}, {"1,5", "2", "3"}}));
}

// Row 2 is blank and yields no entry but still uses up its number. The quoted record spans two
// lines yet counts once, so the numbers are 1, 3 and 4.
TEST(CsvReaderTest, RowNumbersCountBlankLinesAndRecordsNotLines) {
    const auto table = CsvReader().read("h1,h2\n\n\"multi\nline\",x\nlast,y");
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].number, 1);
    EXPECT_EQ(table.rows[1].number, 3);
    EXPECT_EQ(table.rows[2].number, 4);
    // Empty cells are not stored; their columns keep their place.
    const auto sparse = CsvReader().read("a,,c");
    ASSERT_EQ(sparse.rows[0].cells.size(), 2u);
    // Columns count from 0, so "c" sits in column 2 although it is the second cell stored.
    EXPECT_EQ(sparse.rows[0].cells[1].first, 2);
}

TEST(CsvReaderTest, FaultsAreClearErrors) {
    try {
        CsvReader().read("任务名称\n\"open");
        FAIL();
    } catch (const ExchangeError& e) {
        EXPECT_STREQ(e.detail(), "第 2 行: 引号没有闭合");
    }
    std::string many;
    // The `<=` makes kMaxCells + 1 rows of one cell each, one cell past the limit.
    for (size_t i = 0; i <= CsvReader::kMaxCells; ++i) many += "a\n";
    EXPECT_THROW(CsvReader().read(many), ExchangeError);
    // "任务名称" in GBK.
    EXPECT_THROW(CsvReader().read("\xC8\xCE\xCE\xF1\xC3\xFB\xB3\xC6\n"), ExchangeError);
}

}  // namespace
}  // namespace gantt::exchange
