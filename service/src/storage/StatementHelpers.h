/*
 * Carries optional values to and from SQLiteCpp statements, with an empty optional standing for
 * SQL NULL in both directions.
 */
#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>

namespace gantt {

inline void bind_optional(SQLite::Statement& statement, int index,
                          const std::optional<std::string>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        // Binding an index without a value sets it to NULL, which also replaces a value left from
        // an earlier use of the statement.
        statement.bind(index);
    }
}

inline void bind_optional(SQLite::Statement& statement, int index,
                          const std::optional<std::int64_t>& value) {
    if (value) {
        statement.bind(index, static_cast<int64_t>(*value));
    } else {
        statement.bind(index);
    }
}

inline std::optional<std::string> optional_text(const SQLite::Column& column) {
    // Tested first, because getString would turn NULL into an empty string, indistinguishable from
    // stored empty text.
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

inline std::optional<std::int64_t> optional_integer(const SQLite::Column& column) {
    // Likewise, getInt64 would read NULL as 0.
    if (column.isNull()) return std::nullopt;
    return column.getInt64();
}

}  // namespace gantt
