#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gantt::exchange {

// The XML of one worksheet cut into pieces, so that a tall sheet is never held
// as one tree: the rows of <sheetData> are handed out a few at a time, each
// batch wrapped as a small document of its own, and the rest of the sheet
// (everything but those rows) as one more. Only markup is found here; every
// piece is still parsed and checked as untrusted XML by its reader.
class WorksheetRows {
public:
    // `xml` must outlive this object; `part_name` names it in messages.
    WorksheetRows(std::string_view xml, std::string_view part_name);

    // The sheet with the content of <sheetData> left out.
    std::string frame() const;

    // Up to `count` more rows as "<sheetData>…</sheetData>"; nothing after the last.
    std::optional<std::string> next(std::size_t count);

private:
    void find_rows();
    std::optional<std::string> next_batch(std::size_t count);
    [[noreturn]] void damaged() const;

    std::string_view xml_;
    std::string part_name_;
    std::size_t rows_begin_ = 0;  // just after <sheetData …>
    std::size_t rows_end_ = 0;    // at </sheetData>
    std::size_t position_ = 0;
};

}  // namespace gantt::exchange
