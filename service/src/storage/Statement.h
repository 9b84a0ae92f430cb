#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gantt {

// A prepared statement lent by its connection's cache (Connection::statement),
// read row by row straight from SQLite: a general wrapper that builds a column
// object for every value read is felt over a list of thousands of tasks. When
// the loan ends the statement is reset and its bindings cleared, so no read
// snapshot, lock or bound text outlives the caller's scope. Values read stay
// valid until the next step.
class Statement {
public:
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    void bind(int index, std::int64_t value);
    // Text is copied into the statement, so the argument may be a temporary.
    void bind(int index, std::string_view value);
    void bind(int index, const char* value) { bind(index, std::string_view(value)); }
    void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
    void bind(int index, std::optional<std::string_view> value);  // none binds NULL
    void bind(int index, const std::optional<std::int64_t>& value);
    void bind_null(int index);

    // Back before the first row, keeping the bindings.
    void reset() { sqlite3_reset(statement_); }
    // Moves to the next row; false after the last.
    bool step();
    // Runs a statement whose rows, if any, are not wanted; the number of rows
    // it inserted, changed or deleted.
    int run();

    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    bool is_null(int column) const {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    std::string_view text(int column) const {
        const auto* data = sqlite3_column_text(statement_, column);
        return {reinterpret_cast<const char*>(data),
                static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
    }
    std::string string(int column) const { return std::string(text(column)); }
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
    Statement(sqlite3* db, sqlite3_stmt* statement, bool* in_use);

    void check(int status) const;

    sqlite3* db_;
    sqlite3_stmt* statement_;
    bool* in_use_;
};

}  // namespace gantt
