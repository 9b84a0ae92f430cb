/*
 * Lets SQL running on a connection read which change set is being recorded and draw the next row
 * number, both held in memory.
 */
#include "storage/JournalCursor.h"

#include <SQLiteCpp/Exception.h>

namespace gantt {

void JournalCursor::install(sqlite3* db) {
    const auto change_set = [](sqlite3_context* context, int, sqlite3_value**) {
        const auto* cursor = static_cast<const JournalCursor*>(sqlite3_user_data(context));
        if (cursor->change_set_) {
            sqlite3_result_int64(context, *cursor->change_set_);
        } else {
            sqlite3_result_null(context);
        }
    };
    const auto next_seq = [](sqlite3_context* context, int, sqlite3_value**) {
        auto* cursor = static_cast<JournalCursor*>(sqlite3_user_data(context));
        sqlite3_result_int64(context, cursor->next_seq_++);
    };
    for (const auto& [name, function] :
         {std::pair{"journal_change_set", +change_set}, std::pair{"journal_next_seq", +next_seq}}) {
        // SQLite keeps `this`, so the cursor must neither move nor die while the connection can
        // call the functions. They are not flagged deterministic, because journal_next_seq has to
        // answer a new number on each call.
        const int status = sqlite3_create_function_v2(db, name, 0, SQLITE_UTF8, this, function,
                                                      nullptr, nullptr, nullptr);
        if (status != SQLITE_OK) throw SQLite::Exception(db, status);
    }
}

void JournalCursor::point_at(std::int64_t change_set, std::int64_t next_seq) {
    change_set_ = change_set;
    next_seq_ = next_seq;
}

}  // namespace gantt
