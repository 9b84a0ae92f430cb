/*
 * Opens an SQLite connection and lends out prepared statements cached by their SQL text, falling
 * back to a fresh one while the cached one is in use.
 */
#include "storage/Connection.h"

#include <SQLiteCpp/Exception.h>

namespace gantt {

Connection::Connection(const std::string& file, int flags, int busy_timeout_ms)
    : SQLite::Database(file, flags, busy_timeout_ms) {
    journal_cursor_.install(getHandle());
}

Connection::~Connection() {
    // SQLite cannot fully close a connection that still has unfinalized statements.
    for (auto& [sql, entry] : statements_) sqlite3_finalize(entry.statement);
}

Statement Connection::statement(std::string_view sql) {
    const auto prepare = [this, sql] {
        sqlite3_stmt* statement = nullptr;
        const int status = sqlite3_prepare_v2(getHandle(), sql.data(), static_cast<int>(sql.size()),
                                              &statement, nullptr);
        if (status != SQLITE_OK) throw SQLite::Exception(getHandle(), status);
        return statement;
    };
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        // prepare() runs before the insertion, so SQL that fails to compile leaves no entry
        // behind.
        found = statements_.emplace(std::string(sql), Entry{prepare()}).first;
    }
    // Map elements stay put when the table grows, so the lent pointer to in_use remains valid.
    Entry& entry = found->second;
    if (entry.in_use) return Statement(getHandle(), prepare(), nullptr);
    return Statement(getHandle(), entry.statement, &entry.in_use);
}

}  // namespace gantt
