#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace gantt {

// A query read row by row straight from SQLite, for scans over thousands of
// rows: the general statement wrapper builds a column object (and touches a
// shared count) for every value read, which a long list feels. Lent by a
// connection (Connection::rows); when the loan ends the statement is reset and
// its bindings cleared, so no read snapshot outlives the caller's scope.
// Values read stay valid until the next step.
class RowReader {
public:
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;
    ~RowReader();

    void bind(int index, std::int64_t value);
    // Moves to the next row; false after the last.
    bool step();

    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    bool is_null(int column) const {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    std::string_view text(int column) const {
        const auto* data = sqlite3_column_text(statement_, column);
        return {reinterpret_cast<const char*>(data),
                static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
    }
    std::optional<std::string_view> optional_text(int column) const {
        if (is_null(column)) return std::nullopt;
        return text(column);
    }
    std::optional<std::int64_t> optional_integer(int column) const {
        if (is_null(column)) return std::nullopt;
        return integer(column);
    }

private:
    friend class Connection;
    // `in_use` is the cache entry's flag; null for a statement of its own,
    // finalized at the end of the loan.
    RowReader(sqlite3* db, sqlite3_stmt* statement, bool* in_use);

    sqlite3* db_;
    sqlite3_stmt* statement_;
    bool* in_use_;
};

}  // namespace gantt
