/*
 * Splits CSV text into a SheetTable in one pass over the characters. The delimiter is chosen from
 * the first record, then CsvReader::read gathers characters in `field`; end_field stores them as a
 * text cell and end_row closes the row. Empty fields and rows are not stored, yet column and row
 * numbers still advance.
 */
#include "CsvReader.h"

#include "ExchangeError.h"
#include "Utf8.h"

namespace gantt::exchange {

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";
}

char detect_delimiter(std::string_view text) {
    size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (char ch : text) {
        // A doubled quote flips the state twice and so changes nothing; delimiters inside quotes
        // are not counted.
        if (ch == '"')
            quoted = !quoted;
        else if (!quoted && (ch == '\n' || ch == '\r'))
            break;
        else if (!quoted && ch == ',')
            ++commas;
        else if (!quoted && ch == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

SheetTable CsvReader::read(std::string_view bytes) const {
    std::string_view text = bytes;
    // A BOM left in place would become part of the first header cell.
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    if (!is_valid_utf8(text)) {
        throw ExchangeError("文件不是 UTF-8 编码的 CSV：请在表格程序中另存为“CSV UTF-8”后再导入");
    }
    const char delim = detect_delimiter(text);

    SheetTable table;
    SheetRow row{1, {}};
    std::string field;
    int column = 0;
    size_t cells = 0;
    int quote_row = 0;
    bool quoted = false;      // inside a quoted section
    bool was_quoted = false;  // the field began with a quote

    auto end_field = [&] {
        // For a,,b the cells land at columns 0 and 2.
        if (!field.empty()) {
            if (++cells > kMaxCells) throw ExchangeError("文件中的单元格过多，已拒绝导入");
            row.cells.emplace_back(column, SheetCell::of_text(std::move(field)));
        }
        field.clear();
        was_quoted = false;
        ++column;
    };
    auto end_row = [&] {
        end_field();
        if (!row.cells.empty()) table.rows.push_back(std::move(row));
        row = SheetRow{row.number + 1, {}};
        column = 0;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch != '"') {
                field += ch;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (ch == '"' && field.empty() && !was_quoted) {
            quoted = was_quoted = true;
            quote_row = row.number;
        } else if (ch == delim) {
            end_field();
        } else if (ch == '\r' || ch == '\n') {
            // CRLF counts as one break, so row numbers do not advance twice.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            end_row();
        } else {
            field += ch;
        }
    }
    if (quoted) {
        throw ExchangeError("第 " + std::to_string(quote_row) + " 行: 引号没有闭合");
    }
    // Closes a last row that has no line break; after a final line break the row is empty and
    // nothing is added.
    end_row();
    return table;
}

}  // namespace gantt::exchange
