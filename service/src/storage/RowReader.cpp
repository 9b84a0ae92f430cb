#include "storage/RowReader.h"

#include <SQLiteCpp/Exception.h>

#include "storage/Connection.h"

namespace gantt {

RowReader::RowReader(Connection& db, const char* sql) : db_(db.getHandle()) {
    const int status = sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr);
    if (status != SQLITE_OK) throw SQLite::Exception(db_, status);
}

RowReader::~RowReader() {
    sqlite3_finalize(statement_);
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
