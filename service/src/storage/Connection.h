#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "storage/RowReader.h"

namespace gantt {

// A statement lent by its connection's cache. When the loan ends the statement
// is reset and its bindings cleared, so no read snapshot, lock or bound text
// outlives the caller's scope.
class CachedStatement {
public:
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    CachedStatement& operator=(CachedStatement&&) = delete;
    ~CachedStatement();

    SQLite::Statement& operator*() const { return *statement_; }
    SQLite::Statement* operator->() const { return statement_; }

private:
    friend class Connection;
    CachedStatement(SQLite::Statement& cached, bool& in_use);
    explicit CachedStatement(std::unique_ptr<SQLite::Statement> own);

    SQLite::Statement* statement_;
    bool* in_use_ = nullptr;  // the cache entry's flag; null for a statement of its own
    std::unique_ptr<SQLite::Statement> own_;
};

// One SQLite connection of the pool with the statements prepared on it.
// Preparing costs more than running most of the service's queries, so each
// distinct SQL text is prepared once per connection and reused.
class Connection : public SQLite::Database {
public:
    Connection(const std::string& file, int flags, int busy_timeout_ms);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // The statement for `sql`, ready to bind and step. `sql` must be fixed
    // text: every distinct text stays prepared while the connection lives.
    // Asked again while still lent (a nested use), it prepares a fresh one.
    CachedStatement statement(std::string_view sql);
    // The same for a scan read through RowReader.
    RowReader rows(std::string_view sql);

private:
    struct Entry {
        std::unique_ptr<SQLite::Statement> statement;
        bool in_use = false;
    };
    struct RowsEntry {
        sqlite3_stmt* statement = nullptr;
        bool in_use = false;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    // Declared after the base, so destroyed first: statements are finalized
    // before the connection closes.
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> statements_;
    std::unordered_map<std::string, RowsEntry, TextHash, std::equal_to<>> row_statements_;
};

}  // namespace gantt
