#pragma once

#include <string_view>

#include "ImportLimits.h"
#include "SheetTable.h"
#include "ZipArchive.h"

namespace gantt::exchange {

// Reads the task sheet of an .xlsx workbook from any spreadsheet program: the
// sheet named 任务, else the first sheet. Only the parts needed for cell values
// are opened; links to outside files are never followed.
class XlsxReader {
public:
    // Bounds the memory a table takes (about 100 bytes a cell at worst).
    static constexpr size_t kMaxCells = kMaxSheetCells;

    explicit XlsxReader(ZipLimits limits = {}) : limits_(limits) {}

    SheetTable read(std::string_view bytes) const;

private:
    ZipLimits limits_;
};

// "A" -> 0, "AB12" -> 27; -1 when the reference has no valid column.
int column_index(std::string_view cell_ref);

// Spreadsheet XML writes control characters as _xHHHH_.
std::string decode_escapes(std::string_view text);

// Whether a number format shows a date.
bool is_date_format(int builtin_id, std::string_view format_code);

}  // namespace gantt::exchange
