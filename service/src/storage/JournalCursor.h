#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>

namespace gantt {

// The change set a connection's writes are recorded into. Its recording
// triggers read it through two SQL functions, journal_change_set() (NULL
// when nothing is recorded) and journal_next_seq(), so that pointing it at a
// change set writes nothing and the triggers open no table to find it.
class JournalCursor {
public:
    void install(sqlite3* db);

    // Records from here into `change_set`, its rows numbered from `next_seq`.
    void point_at(std::int64_t change_set, std::int64_t next_seq);
    void stop() { change_set_.reset(); }
    bool recording() const { return change_set_.has_value(); }

private:
    std::optional<std::int64_t> change_set_;
    std::int64_t next_seq_ = 1;
};

}  // namespace gantt
