#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gantt::exchange {

// A cell as a reader found it. Date cells carry their day as YYYY-MM-DD text.
struct SheetCell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    std::string text;
    double number = 0;

    static SheetCell of_text(std::string value) { return {Kind::Text, std::move(value), 0}; }
    static SheetCell of_number(double value) { return {Kind::Number, {}, value}; }
    static SheetCell of_date(std::string iso) { return {Kind::Date, std::move(iso), 0}; }
};

// Only the cells that hold something, by 0-based column, in column order.
struct SheetRow {
    int number = 0;  // the row number users see in their program, 1-based
    std::vector<std::pair<int, SheetCell>> cells;

    const SheetCell* at(int column) const {
        for (const auto& [col, cell] : cells) {
            if (col == column) return &cell;
        }
        return nullptr;
    }
};

// The rows of one sheet or CSV file, in file order; empty rows may be absent.
struct SheetTable {
    std::vector<SheetRow> rows;
};

}  // namespace gantt::exchange
