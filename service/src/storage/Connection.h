#pragma once

#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "storage/JournalCursor.h"
#include "storage/Statement.h"

namespace gantt {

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
    Statement statement(std::string_view sql);

    // Where the change journal's triggers record this connection's writes.
    JournalCursor& journal_cursor() { return journal_cursor_; }

private:
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool in_use = false;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    // Finalized in the destructor, before the base closes the connection.
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> statements_;
    JournalCursor journal_cursor_;
};

}  // namespace gantt
