/*
 * Reads one worksheet of an XLSX archive into a SheetTable of typed cells. read() follows the
 * relationships from the package root to the workbook and on to the sheet, loads the shared
 * strings and date styles that cells refer to by index, and then feeds the rows to one SheetParser
 * in batches. That parser must be the same for the whole sheet, because its row number and cell
 * count carry over between batches. Structural damage throws ExchangeError, while an odd cell
 * value is mostly kept as text for the importer to judge.
 */
#include "XlsxReader.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "CalendarDate.h"
#include "ExchangeError.h"
#include "WorksheetRows.h"
#include "XmlPart.h"

namespace gantt::exchange {
namespace {

constexpr int kMaxColumns = 16384;  // XFD, the widest sheet programs allow
constexpr int kMaxRows = 1048576;   // the tallest
// Bounds how many rows are held as an XML tree at once: 1200 rows are parsed as 512, 512 and 176.
constexpr size_t kRowsPerBatch = 512;

// The folder of a part: "xl/workbook.xml" -> "xl/".
std::string folder_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target resolved against the folder of its source part, as a
// name inside the archive. Nothing here ever touches the file system.
std::string resolve_target(const std::string& folder, std::string_view target) {
    // A target with a leading slash counts from the archive root, any other from the source's
    // folder: with "xl/", both "/xl/styles.xml" and "styles.xml" give "xl/styles.xml".
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                  : folder + std::string(target);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string piece = joined.substr(start, end - start);
        if (piece == "..") {
            // A ".." above the root is dropped, so the result stays a plain archive name.
            if (!parts.empty()) parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(std::move(piece));
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

struct Relationship {
    std::string type;
    std::string target;
};

// Relationships of one part by id; links to outside files are left out.
std::map<std::string, Relationship> read_relationships(ZipArchive& zip, const std::string& part) {
    std::map<std::string, Relationship> rels;
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty part name, standing for
    // the package itself, gives "_rels/.rels".
    const std::string rels_name =
        folder_of(part) + "_rels/" + part.substr(folder_of(part).size()) + ".rels";
    auto content = zip.read(rels_name);
    // No relationships is not an error; callers then use their fallback names or find no sheet.
    if (!content) return rels;
    XmlPart xml(std::move(*content), rels_name);
    for (auto rel : xml.root().children()) {
        if (local_name(rel) != "Relationship") continue;
        if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
        rels[rel.attribute("Id").value()] = {
            rel.attribute("Type").value(),
            resolve_target(folder_of(part), rel.attribute("Target").value())};
    }
    return rels;
}

// Compares only the tail of the type, because the transitional and strict forms of the format use
// different URI prefixes. With several matches the lowest id in string order wins.
std::string find_by_type(const std::map<std::string, Relationship>& rels,
                         std::string_view type_suffix, std::string fallback) {
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.type, type_suffix)) return rel.target;
    }
    return fallback;
}

// The text of a rich or plain string item (<si>, <is>): its runs, without phonetic hints.
std::string string_item_text(pugi::xml_node item) {
    std::string text;
    for (auto child : item.children()) {
        const auto name = local_name(child);
        if (name == "t") {
            text += child.child_value();
        } else if (name == "r") {
            text += child_named(child, "t").child_value();
        }
    }
    // Decoded after the runs are joined, on the text of the whole item.
    return decode_escapes(text);
}

std::vector<std::string> read_shared_strings(ZipArchive& zip, const std::string& part) {
    std::vector<std::string> strings;
    auto content = zip.read(part);
    // A workbook may have no shared strings. If a cell refers to one all the same, read_cell()
    // finds the index out of range and throws.
    if (!content) return strings;
    XmlPart xml(std::move(*content), part);
    for (auto si : xml.root().children()) {
        if (local_name(si) == "si") strings.push_back(string_item_text(si));
    }
    return strings;
}

// For each cell style index: whether its number format shows a date.
std::vector<bool> read_date_styles(ZipArchive& zip, const std::string& part) {
    std::vector<bool> is_date;
    auto content = zip.read(part);
    // Without styles no number is taken for a date.
    if (!content) return is_date;
    XmlPart xml(std::move(*content), part);
    // Custom formats by id. They are collected first because the cell styles below refer to them.
    std::map<int, std::string> custom;
    for (auto fmt : child_named(xml.root(), "numFmts").children()) {
        if (local_name(fmt) == "numFmt") {
            custom[fmt.attribute("numFmtId").as_int(-1)] = fmt.attribute("formatCode").value();
        }
    }
    for (auto xf : child_named(xml.root(), "cellXfs").children()) {
        // Skipped before anything is pushed: positions in the result must match the style index
        // that cells carry in their "s" attribute.
        if (local_name(xf) != "xf") continue;
        const int id = xf.attribute("numFmtId").as_int(0);
        const auto it = custom.find(id);
        // An id without a custom entry is passed with an empty code, which makes is_date_format()
        // decide by the id.
        is_date.push_back(is_date_format(id, it == custom.end() ? std::string_view() : it->second));
    }
    return is_date;
}

// The whole text must be a number, so "12abc" gives nothing. std::from_chars ignores the locale,
// and the finite check is needed because it accepts "inf" and "nan".
std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Where the parts that matter live, found through the workbook's relationships.
struct Workbook {
    std::string sheet_part;
    std::string shared_strings_part;
    std::string styles_part;
    bool date1904 = false;
};

// Resolves names in the order they depend on each other: package, workbook, then the parts the
// workbook points to. A missing workbook or worksheet is fatal here; missing strings or styles are
// tolerated by their readers.
Workbook locate_parts(ZipArchive& zip) {
    const std::string workbook_part =
        find_by_type(read_relationships(zip, ""), "/officeDocument", "xl/workbook.xml");
    auto content = zip.read(workbook_part);
    if (!content) throw ExchangeError("文件不是有效的 XLSX 工作簿");
    XmlPart xml(std::move(*content), workbook_part);
    const auto rels = read_relationships(zip, workbook_part);

    Workbook wb;
    const std::string folder = folder_of(workbook_part);
    // The fallback names are relative to the workbook's own folder, which need not be "xl/".
    wb.shared_strings_part = find_by_type(rels, "/sharedStrings", folder + "sharedStrings.xml");
    wb.styles_part = find_by_type(rels, "/styles", folder + "styles.xml");
    const std::string_view flag =
        child_named(xml.root(), "workbookPr").attribute("date1904").value();
    wb.date1904 = flag == "1" || flag == "true";

    for (auto sheet : child_named(xml.root(), "sheets").children()) {
        if (local_name(sheet) != "sheet") continue;
        const auto rel = rels.find(attribute_named(sheet, "id").value());
        // Passes over entries that are not worksheets, such as chart sheets, and those whose
        // relationship is missing or external.
        if (rel == rels.end() || !ends_with(rel->second.type, "/worksheet")) continue;
        // A sheet of this name wins wherever it stands; otherwise the first worksheet is used.
        if (std::string_view(sheet.attribute("name").value()) == "任务") {
            wb.sheet_part = rel->second.target;
            return wb;
        }
        if (wb.sheet_part.empty()) wb.sheet_part = rel->second.target;
    }
    if (wb.sheet_part.empty()) throw ExchangeError("工作簿中没有工作表");
    return wb;
}

// Turns <row> and <c> elements into table rows. Both may omit their reference, in which case they
// follow directly after the one before.
class SheetParser {
public:
    SheetParser(std::vector<std::string> shared, std::vector<bool> date_styles, bool date1904)
        : shared_(std::move(shared)), date_styles_(std::move(date_styles)), date1904_(date1904) {}

    // Adds the rows of one batch of <sheetData> content to `table`.
    void add_rows(pugi::xml_node sheet_data, SheetTable& table) {
        for (auto row : sheet_data.children()) {
            if (local_name(row) != "row") continue;
            const auto r = row.attribute("r");
            // row_number_ outlives the batch, so a row without "r" at the start of a new batch
            // still continues the count. A malformed "r" becomes 0 and is refused.
            row_number_ = r ? r.as_int(0) : row_number_ + 1;
            if (row_number_ < 1 || row_number_ > kMaxRows) throw ExchangeError("文件中的行号无效");
            SheetRow out{row_number_, {}};
            int col = -1;
            for (auto c : row.children()) {
                if (local_name(c) != "c") continue;
                const auto ref = c.attribute("r");
                // Starting from -1, a first cell without a reference lands in column 0. After a
                // cell at "C5", index 2, an unreferenced one gets 3.
                col = ref ? column_index(ref.value()) : col + 1;
                if (col < 0 || col >= kMaxColumns) throw ExchangeError("文件中的单元格引用无效");
                SheetCell cell = read_cell(c);
                // Empty cells are neither stored nor counted, so formatted but unfilled areas do
                // not use up the limit.
                if (cell.kind == SheetCell::Kind::Empty) continue;
                // Counted over the whole sheet, across batches.
                if (++cells_ > XlsxReader::kMaxCells)
                    throw ExchangeError("文件中的单元格过多，已拒绝导入");
                out.cells.emplace_back(col, std::move(cell));
            }
            // Rows without content are dropped, but the others keep their own numbers, so import
            // errors still name the row as the user sees it.
            if (!out.cells.empty()) table.rows.push_back(std::move(out));
        }
    }

private:
    // The type attribute decides how <v> is read. Inline strings come first because their text
    // sits in <is> and they have no <v>.
    SheetCell read_cell(pugi::xml_node c) const {
        const std::string_view type = c.attribute("t").value();
        if (type == "inlineStr") return text_cell(string_item_text(child_named(c, "is")));
        const std::string_view v = child_named(c, "v").child_value();
        if (v.empty()) return {};
        if (type == "s") {
            // The range is checked on the double, before the cast, since converting an
            // out-of-range double to an integer is undefined.
            const auto index = parse_number(v);
            if (!index || *index < 0 || *index >= static_cast<double>(shared_.size())) {
                throw ExchangeError("文件已损坏：共享字符串引用无效");
            }
            return text_cell(shared_[static_cast<size_t>(*index)]);
        }
        if (type == "str" || type == "e") return text_cell(decode_escapes(v));
        // Booleans become text, which the milestone column accepts after lower-casing.
        if (type == "b") return SheetCell::of_text(v == "1" ? "TRUE" : "FALSE");
        if (type == "d") {
            // Only the date part is read: "2024-03-05T08:00:00" gives 2024-03-05. If that fails
            // the raw text is kept.
            if (auto day = CalendarDate::parse_iso(v.substr(0, 10)))
                return SheetCell::of_date(day->iso());
            return SheetCell::of_text(std::string(v));
        }
        const auto number = parse_number(v);
        if (!number) return SheetCell::of_text(std::string(v));
        const int style = c.attribute("s").as_int(0);
        // A style index outside the table means no date format. A serial that cannot be turned
        // into a day stays a number.
        if (style >= 0 && static_cast<size_t>(style) < date_styles_.size() && date_styles_[style]) {
            if (auto day = CalendarDate::from_serial(*number, date1904_)) {
                return SheetCell::of_date(day->iso());
            }
        }
        return SheetCell::of_number(*number);
    }

    static SheetCell text_cell(std::string text) {
        if (text.empty()) return {};
        return SheetCell::of_text(std::move(text));
    }

    std::vector<std::string> shared_;
    std::vector<bool> date_styles_;
    bool date1904_;
    // Number of the last row seen, 0 before the first.
    int row_number_ = 0;
    size_t cells_ = 0;
};

}  // namespace

// Reads the letters as base 26 with A as 1, then shifts to start at 0: "AB12" gives 1 * 26 + 2 - 1
// = 27. Returns -1 when there are no letters or something other than a digit follows them.
int column_index(std::string_view cell_ref) {
    int col = 0;
    size_t i = 0;
    // At most three letters, which covers XFD and keeps the sum small; a fourth letter fails the
    // digit test below.
    for (; i < cell_ref.size() && i < 3; ++i) {
        const char ch = cell_ref[i];
        if (ch >= 'A' && ch <= 'Z')
            col = col * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            col = col * 26 + (ch - 'a' + 1);
        else
            break;
    }
    if (i == 0 || (i < cell_ref.size() && !(cell_ref[i] >= '0' && cell_ref[i] <= '9'))) return -1;
    return col - 1;
}

// Replaces _xHHHH_ with the character of that code, written as UTF-8. Anything that does not fit
// the pattern exactly is copied unchanged.
std::string decode_escapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned code = 0;
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const auto* first = text.data() + i + 2;
            const auto [ptr, ec] = std::from_chars(first, first + 4, code, 16);
            // A lone surrogate has no valid UTF-8 form, so such an escape stays as literal text.
            const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            if (ec == std::errc() && ptr == first + 4 && !surrogate) {
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                // With the loop's own step this skips all seven characters, so the output is not
                // decoded again: "_x005F_x000D_" becomes the literal "_x000D_".
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool is_date_format(int builtin_id, std::string_view code) {
    // 14-22: the international date formats; 27-36 and 50-58: the East Asian ones.
    if (code.empty()) {
        return (builtin_id >= 14 && builtin_id <= 22) || (builtin_id >= 27 && builtin_id <= 36) ||
               (builtin_id >= 50 && builtin_id <= 58);
    }
    // Looks for date letters outside quoted text, bracketed parts and escaped characters, since
    // letters there do not stand for a date field: the d in "[Red]0" must not count.
    bool day_or_year = false, month = false, time = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        if (ch == '"') {
            i = code.find('"', i + 1);
            // Leaving the loop is essential: incrementing npos would wrap to 0 and start the scan
            // again.
            if (i == std::string_view::npos) break;
        } else if (ch == '[') {
            i = code.find(']', i + 1);
            if (i == std::string_view::npos) break;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;  // the next character is literal or padding
        } else if (ch == 'y' || ch == 'd') {
            day_or_year = true;
        } else if (ch == 'm') {
            month = true;
        } else if (ch == 'h' || ch == 's') {
            time = true;
        }
    }
    // The letter m is ambiguous: alone, as in "mmm", it is a month, but beside h or s, as in
    // "h:mm", it means minutes.
    return day_or_year || (month && !time);
}

SheetTable XlsxReader::read(std::string_view bytes) const {
    ZipArchive zip(bytes, limits_);
    const Workbook wb = locate_parts(zip);
    SheetParser parser(read_shared_strings(zip, wb.shared_strings_part),
                       read_date_styles(zip, wb.styles_part), wb.date1904);
    // Must outlive `rows`, which keeps views into this text instead of a copy.
    const auto sheet = zip.read(wb.sheet_part);
    if (!sheet) throw ExchangeError("文件已损坏：找不到工作表内容");
    // A tall sheet is parsed a batch of rows at a time: its tree would need
    // several times the memory of its text.
    XmlPart::check_text(*sheet, wb.sheet_part);
    WorksheetRows rows(*sheet, wb.sheet_part);
    const XmlPart rest(rows.frame(), wb.sheet_part);  // parsed only to refuse broken XML
    SheetTable table;
    // Each batch's tree is freed before the next is cut, while the finished rows collect in
    // `table`.
    while (auto batch = rows.next(kRowsPerBatch)) {
        XmlPart part(std::move(*batch), wb.sheet_part);
        parser.add_rows(part.root(), table);
    }
    return table;
}

}  // namespace gantt::exchange
