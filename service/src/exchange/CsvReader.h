#pragma once

#include <string_view>

#include "ImportLimits.h"
#include "SheetTable.h"

namespace gantt::exchange {

// Reads UTF-8 CSV (with or without BOM) with RFC 4180 quoting. The delimiter,
// comma or semicolon, is taken from the header line.
class CsvReader {
public:
    // Bounds the memory a table takes (about 100 bytes a cell at worst).
    static constexpr size_t kMaxCells = kMaxSheetCells;

    SheetTable read(std::string_view bytes) const;
};

// The delimiter the first record uses: ';' when it has more semicolons than commas.
char detect_delimiter(std::string_view text);

}  // namespace gantt::exchange
