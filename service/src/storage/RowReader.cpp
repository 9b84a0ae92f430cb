/*
 * Runs a borrowed or owned SQLite statement row by row, turning failing status codes into
 * exceptions and giving the statement back, or finalizing it, on destruction.
 */
#include "storage/RowReader.h"

#include <SQLiteCpp/Exception.h>

namespace gantt {

RowReader::RowReader(sqlite3* db, sqlite3_stmt* statement, bool* in_use)
    : db_(db), statement_(statement), in_use_(in_use) {
    if (in_use_) *in_use_ = true;
}

RowReader::~RowReader() {
    if (!in_use_) {
        sqlite3_finalize(statement_);
        return;
    }
    // Reset and cleared before the flag drops, so the cache entry is marked free only when ready
    // for reuse.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *in_use_ = false;
}

void RowReader::bind(int index, std::int64_t value) {
    const int status = sqlite3_bind_int64(statement_, index, value);
    if (status != SQLITE_OK) throw SQLite::Exception(db_, status);
}

bool RowReader::step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status == SQLITE_DONE) return false;
    throw SQLite::Exception(db_, status);
}

}  // namespace gantt
