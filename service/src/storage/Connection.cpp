#include "storage/Connection.h"

#include <SQLiteCpp/Exception.h>

namespace gantt {

CachedStatement::CachedStatement(SQLite::Statement& cached, bool& in_use)
    : statement_(&cached), in_use_(&in_use) {
    in_use = true;
}

CachedStatement::CachedStatement(std::unique_ptr<SQLite::Statement> own)
    : statement_(own.get()), own_(std::move(own)) {}

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : statement_(other.statement_), in_use_(other.in_use_), own_(std::move(other.own_)) {
    other.statement_ = nullptr;
    other.in_use_ = nullptr;
}

CachedStatement::~CachedStatement() {
    if (!in_use_) return;
    statement_->tryReset();
    try {
        statement_->clearBindings();
    } catch (...) {
        // Only a misuse of the handle fails here; the next bind replaces every value anyway.
    }
    *in_use_ = false;
}

Connection::Connection(const std::string& file, int flags, int busy_timeout_ms)
    : SQLite::Database(file, flags, busy_timeout_ms) {}

Connection::~Connection() {
    for (auto& [sql, entry] : row_statements_) sqlite3_finalize(entry.statement);
}

CachedStatement Connection::statement(std::string_view sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        auto prepared = std::make_unique<SQLite::Statement>(*this, std::string(sql));
        found = statements_.emplace(std::string(sql), Entry{std::move(prepared)}).first;
    }
    Entry& entry = found->second;
    if (entry.in_use) {
        return CachedStatement(std::make_unique<SQLite::Statement>(*this, std::string(sql)));
    }
    return CachedStatement(*entry.statement, entry.in_use);
}

RowReader Connection::rows(std::string_view sql) {
    const auto prepare = [this, sql] {
        sqlite3_stmt* statement = nullptr;
        const int status = sqlite3_prepare_v2(getHandle(), sql.data(), static_cast<int>(sql.size()),
                                              &statement, nullptr);
        if (status != SQLITE_OK) throw SQLite::Exception(getHandle(), status);
        return statement;
    };
    auto found = row_statements_.find(sql);
    if (found == row_statements_.end()) {
        found = row_statements_.emplace(std::string(sql), RowsEntry{prepare()}).first;
    }
    RowsEntry& entry = found->second;
    if (entry.in_use) return RowReader(getHandle(), prepare(), nullptr);
    return RowReader(getHandle(), entry.statement, &entry.in_use);
}

}  // namespace gantt
