#include "XlsxReader.h"

#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "ExchangeError.h"

namespace gantt::exchange {
namespace {

using testing::ArchiveBuilder;

const SheetCell& cell(const SheetTable& t, size_t row, int col) {
    const SheetCell* c = t.rows.at(row).at(col);
    if (!c) throw std::out_of_range("no cell");
    return *c;
}

std::string read_error(const std::string& bytes, ZipLimits limits = {}) {
    try {
        XlsxReader(limits).read(bytes);
    } catch (const ExchangeError& e) {
        return e.detail();
    }
    return "accepted";
}

TEST(XlsxReaderTest, ReadsEveryKindOfCell) {
    const auto bytes =
        ArchiveBuilder::workbook(
            // Row 1: shared, rich shared, inline string, boolean, formula string.
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>内联</t></is></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
            "<c r=\"E1\" t=\"str\"><f>A1</f><v>公式结果</v></c></row>"
            // Row 3 (row 2 absent): built-in date, custom date, custom non-date, plain number,
            // a cell without a reference (follows E3), an ISO date cell.
            "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45413</v></c><c r=\"B3\" "
            "s=\"2\"><v>45414.5</v></c>"
            "<c r=\"C3\" s=\"3\"><v>45413</v></c><c r=\"E3\"><v>12.5</v></c><c><v>7</v></c>"
            "<c r=\"AA3\" t=\"d\"><v>2024-05-03T00:00:00</v></c></row>"
            // A row without r follows row 3; an empty cell is not kept.
            "<row><c r=\"A4\" t=\"s\"><v>2</v></c><c r=\"B4\"/></row>",
            "<si><t>任务名称</t></si>"
            "<si><r><t>富</t></r><r><rPr><b/></rPr><t>文本</t></r><rPh><t>ふ</t></rPh></si>"
            "<si><t xml:space=\"preserve\">a_x000D_b </t></si>",
            "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>",
            "<numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/>"
            "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;d&quot;\"/>")
            .build();

    const auto t = XlsxReader().read(bytes);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(cell(t, 0, 0).text, "任务名称");
    EXPECT_EQ(cell(t, 0, 1).text, "富文本");
    EXPECT_EQ(cell(t, 0, 2).text, "内联");
    EXPECT_EQ(cell(t, 0, 3).text, "TRUE");
    EXPECT_EQ(cell(t, 0, 4).text, "公式结果");

    EXPECT_EQ(t.rows[1].number, 3);
    EXPECT_EQ(cell(t, 1, 0).kind, SheetCell::Kind::Date);
    EXPECT_EQ(cell(t, 1, 0).text, "2024-05-01");
    EXPECT_EQ(cell(t, 1, 1).text, "2024-05-02");
    EXPECT_EQ(cell(t, 1, 2).kind, SheetCell::Kind::Number);
    EXPECT_EQ(cell(t, 1, 4).number, 12.5);
    EXPECT_EQ(cell(t, 1, 5).number, 7);
    EXPECT_EQ(cell(t, 1, 26).text, "2024-05-03");

    EXPECT_EQ(t.rows[2].number, 4);
    EXPECT_EQ(cell(t, 2, 0).text, "a\rb ");
    EXPECT_EQ(t.rows[2].cells.size(), 1u);
}

TEST(XlsxReaderTest, FindsTaskSheetThroughRelationshipsWithPrefixedNames) {
    // Some generators prefix every element; the task sheet is not the first one,
    // and an external link is listed (and must be ignored).
    auto b = ArchiveBuilder::workbook("");
    b.entries["xl/workbook.xml"] =
        "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<x:workbookPr date1904=\"1\"/><x:sheets>"
        "<x:sheet name=\"说明\" sheetId=\"1\" r:id=\"rId1\"/>"
        "<x:sheet name=\"任务\" sheetId=\"2\" r:id=\"rId9\"/></x:sheets></x:workbook>";
    b.entries["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://x/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId9\" Type=\"http://x/relationships/worksheet\" "
        "Target=\"/xl/worksheets/../data/tasks.xml\"/>"
        "<Relationship Id=\"rId5\" Type=\"http://x/relationships/externalLink\" "
        "Target=\"file:///etc/passwd\" TargetMode=\"External\"/></Relationships>";
    b.entries["xl/data/tasks.xml"] =
        "<x:worksheet "
        "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"1\"><x:c r=\"B1\" "
        "s=\"1\"><x:v>43951</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    b.entries["xl/styles.xml"] =
        "<styleSheet><cellXfs><xf/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    const auto t = XlsxReader().read(b.build());
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(cell(t, 0, 1).text, "2024-05-01");  // 1904 calendar
}

TEST(XlsxReaderTest, ColumnLettersAndDateFormats) {
    EXPECT_EQ(column_index("A1"), 0);
    EXPECT_EQ(column_index("Z9"), 25);
    EXPECT_EQ(column_index("AA10"), 26);
    EXPECT_EQ(column_index("xfd1"), 16383);
    EXPECT_EQ(column_index("1"), -1);
    EXPECT_EQ(column_index("A$1"), -1);
    for (int id : {14, 15, 17, 22, 31, 57}) EXPECT_TRUE(is_date_format(id, "")) << id;
    for (int id : {0, 1, 10, 23, 45, 49}) EXPECT_FALSE(is_date_format(id, "")) << id;
    for (const char* code :
         {"yyyy-mm-dd", "[$-804]yyyy\"年\"m\"月\"d\"日\"", "d-mmm", "mmm-yy", "m/d"}) {
        EXPECT_TRUE(is_date_format(164, code)) << code;
    }
    for (const char* code :
         {"0.00", "[Red]0", "0\" days\"", "h:mm:ss", "mm:ss", "\\d0", "General"}) {
        EXPECT_FALSE(is_date_format(164, code)) << code;
    }
}

// Puts a false uncompressed size into both headers of one entry.
void understate_size(std::string& zip, const std::string& name, std::uint32_t size) {
    auto put32 = [&](size_t at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(zip[at]) |
                                   static_cast<unsigned char>(zip[at + 1]) << 8);
    };
    for (size_t i = 0; i + 46 < zip.size(); ++i) {
        if (zip.compare(i, 4, "PK\x03\x04") == 0 && zip.compare(i + 30, name.size(), name) == 0 &&
            u16(i + 26) == name.size()) {
            put32(i + 22);
        }
        if (zip.compare(i, 4, "PK\x01\x02") == 0 && zip.compare(i + 46, name.size(), name) == 0 &&
            u16(i + 28) == name.size()) {
            put32(i + 24);
        }
    }
}

struct HostileCase {
    const char* name;
    std::string (*make)();
    const char* detail;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

std::string zeros_sheet(size_t bytes) {
    auto b = ArchiveBuilder::workbook("");
    b.entries["xl/worksheets/sheet1.xml"] = std::string(bytes, '\0');
    return b.build();
}

const char* const kDamaged = "文件已损坏或不完整，无法作为 XLSX 读取";
const char* const kTooLarge = "文件解压后过大或压缩比异常，已拒绝导入";

const HostileCase kHostile[] = {
    {"truncated",
     [] {
         auto z = ArchiveBuilder::workbook("").build();
         return z.substr(0, z.size() / 2);
     },
     kDamaged},
    {"not_a_zip", [] { return std::string("PK\x03\x04garbage that is not a zip archive"); },
     kDamaged},
    {"zip_bomb", [] { return zeros_sheet(40u << 20); }, kTooLarge},
    {"high_ratio", [] { return zeros_sheet(4u << 20); }, kTooLarge},
    {"understated_size",
     [] {
         auto b = ArchiveBuilder::workbook(std::string(200000, ' '));
         auto z = b.build();
         understate_size(z, "xl/worksheets/sheet1.xml", 1000);
         return z;
     },
     nullptr},  // refused as damaged or as too large, depending on where the lie is caught
    {"too_many_entries",
     [] {
         ArchiveBuilder b = ArchiveBuilder::workbook("");
         for (int i = 0; i < 1001; ++i) b.entries["junk/" + std::to_string(i)] = "x";
         return b.build();
     },
     "压缩包中的文件数量过多，已拒绝导入"},
    {"doctype_entities",
     [] {
         auto b = ArchiveBuilder::workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
         b.entries["xl/sharedStrings.xml"] =
             "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
             "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
             "<sst><si><t>&lol2;</t></si></sst>";
         return b.build();
     },
     "文件中的 XML 含有 DOCTYPE 声明，已拒绝导入（xl/sharedStrings.xml）"},
    {"external_entity",
     [] {
         auto b = ArchiveBuilder::workbook("");
         b.entries["xl/workbook.xml"] =
             "<?xml version=\"1.0\"?><!doctype x [<!ENTITY e SYSTEM "
             "\"file:///etc/passwd\">]><workbook/>";
         return b.build();
     },
     "文件中的 XML 含有 DOCTYPE 声明，已拒绝导入（xl/workbook.xml）"},
    {"shared_string_out_of_range",
     [] { return ArchiveBuilder::workbook("<row><c t=\"s\"><v>5</v></c></row>").build(); },
     "文件已损坏：共享字符串引用无效"},
    {"bad_cell_reference",
     [] { return ArchiveBuilder::workbook("<row><c r=\"ZZZZ1\"><v>1</v></c></row>").build(); },
     "文件中的单元格引用无效"},
    {"bad_row_number",
     [] {
         return ArchiveBuilder::workbook("<row r=\"2147483647\"/><row><c><v>1</v></c></row>")
             .build();
     },
     "文件中的行号无效"},
    {"invalid_utf8",
     [] { return ArchiveBuilder::workbook("", "<si><t>\xC8\xCE\xCE\xF1</t></si>").build(); },
     "文件中的 XML 不是有效的 UTF-8 编码（xl/sharedStrings.xml）"},
    {"broken_xml", [] { return ArchiveBuilder::workbook("<row><c>").build(); },
     "文件已损坏：XML 无法解析（xl/worksheets/sheet1.xml）"},
    {"no_workbook",
     [] {
         ArchiveBuilder b;
         b.entries["hello.txt"] = "hi";
         return b.build();
     },
     "文件不是有效的 XLSX 工作簿"},
};

class XlsxHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(XlsxHostileTest, IsRefusedWithClearMessage) {
    const std::string detail = read_error(GetParam().make());
    if (GetParam().detail) {
        EXPECT_EQ(detail, GetParam().detail);
    } else {
        EXPECT_TRUE(detail == kDamaged || detail == kTooLarge) << detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, XlsxHostileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// A tall sheet is parsed a batch of rows at a time: rows numbered by position
// run on across batches, and markup-like text in CDATA, comments and
// attribute values does not end a row early.
TEST(XlsxReaderTest, TallSheetsKeepTheirRowsAcrossBatches) {
    std::string rows;
    for (int i = 1; i <= 1300; ++i) {
        rows +=
            "<row spans=\"1:2\" x14ac:note=\"a>b</row>\"><c t=\"inlineStr\"><is><t>"
            "<![CDATA[</row></sheetData>]]></t></is></c><!-- </row> --><c><v>" +
            std::to_string(i) + "</v></c></row>";
    }
    const auto t = XlsxReader().read(ArchiveBuilder::workbook(rows).build());
    ASSERT_EQ(t.rows.size(), 1300u);
    for (const std::size_t i : {0u, 511u, 512u, 1299u}) {
        EXPECT_EQ(t.rows[i].number, static_cast<int>(i + 1));
        EXPECT_EQ(cell(t, i, 0).text, "</row></sheetData>");
        EXPECT_EQ(cell(t, i, 1).number, static_cast<double>(i + 1));
    }
}

TEST(XlsxReaderTest, TreeBudgetRefusesPartsThatWouldExplodeInMemory) {
    // 8 MB of empty cells packs small but would need far more memory as a tree.
    std::string cells;
    for (int i = 0; i < 2'000'000; ++i) cells += "<c/>";
    const auto bytes = ArchiveBuilder::workbook("<row>" + cells + "</row>").build();
    EXPECT_EQ(read_error(bytes, ZipLimits{.max_ratio = 1e9}),
              "文件内容过多，已拒绝导入（xl/worksheets/sheet1.xml）");
}

}  // namespace
}  // namespace gantt::exchange
