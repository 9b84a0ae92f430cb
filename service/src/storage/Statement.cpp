/*
 * Wraps a prepared SQLite statement for the length of a loan: the constructor marks the cache
 * entry as taken, and the destructor makes it reusable or finalizes a statement without one. In
 * between, callers bind parameters, counted from 1, then step or run; a failing status becomes an
 * exception.
 */
#include "storage/Statement.h"

#include <SQLiteCpp/Exception.h>

namespace gantt {

Statement::Statement(sqlite3* db, sqlite3_stmt* statement, bool* in_use)
    : db_(db), statement_(statement), in_use_(in_use) {
    if (in_use_) *in_use_ = true;
}

Statement::~Statement() {
    if (!in_use_) {
        sqlite3_finalize(statement_);
        return;
    }
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *in_use_ = false;
}

void Statement::check(int status) const {
    // Suits the bind calls only. A successful sqlite3_step answers SQLITE_ROW or SQLITE_DONE,
    // never SQLITE_OK, so step sorts its own codes.
    if (status != SQLITE_OK) throw SQLite::Exception(db_, status);
}

void Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, index, value));
}

void Statement::bind(int index, std::string_view value) {
    check(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

void Statement::bind(int index, std::optional<std::string_view> value) {
    if (value)
        bind(index, *value);
    else
        bind_null(index);
}

void Statement::bind(int index, const std::optional<std::int64_t>& value) {
    if (value)
        bind(index, *value);
    else
        bind_null(index);
}

void Statement::bind_null(int index) {
    check(sqlite3_bind_null(statement_, index));
}

bool Statement::step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    throw SQLite::Exception(db_, status);
}

int Statement::run() {
    while (step()) {
    }
    // Counts rows the statement changed directly, without those touched by triggers or foreign key
    // actions. A SELECT would leave the count of an earlier write here.
    return sqlite3_changes(db_);
}

}  // namespace gantt
