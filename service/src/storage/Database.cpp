#include "storage/Database.h"

#include <sqlite3.h>

#include <mutex>

#include "storage/JournalTables.h"
#include "storage/Migrations.h"

namespace gantt {

namespace {

// SQLite counts every allocation under one process-wide mutex unless told
// not to; nothing here reads those counts, and the journal's triggers
// allocate for every row they record.
void configure_sqlite_once() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

ConnectionLease::~ConnectionLease() {
    if (connection_) owner_->release(std::move(connection_));
}

Database::Database(std::filesystem::path file, std::size_t max_connections)
    : file_(std::move(file)), max_connections_(max_connections) {
    configure_sqlite_once();
    auto connection = open_connection();
    connection->exec("PRAGMA journal_mode=WAL");
    migrate(*connection);
    connection->exec(recording_triggers_sql());
    idle_.push_back(std::move(connection));
    open_count_ = 1;
}

std::unique_ptr<Connection> Database::open_connection() const {
    // A lease gives one thread the connection at a time, so SQLite's own
    // per-call locking (a mutex round trip for every column read) is not needed.
    auto connection = std::make_unique<Connection>(
        file_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, 5000);
    connection->exec("PRAGMA foreign_keys=ON");
    connection->exec("PRAGMA synchronous=FULL");
    connection->exec("PRAGMA cache_size=-32000");  // 32 MB: a large project stays in memory
    connection->exec("PRAGMA temp_store=MEMORY");
    return connection;
}

ConnectionLease Database::acquire() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty() || open_count_ < max_connections_; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return ConnectionLease(*this, std::move(connection));
    }
    ++open_count_;
    lock.unlock();
    try {
        auto connection = open_connection();
        connection->exec(recording_triggers_sql());
        return ConnectionLease(*this, std::move(connection));
    } catch (...) {
        std::lock_guard relock(mutex_);
        --open_count_;
        returned_.notify_one();
        throw;
    }
}

void Database::release(std::unique_ptr<Connection> connection) {
    // A request that failed between opening and closing a change set leaves
    // the cursor named; the next one on this connection must not record into it.
    connection->journal_cursor().stop();
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    returned_.notify_one();
}

}  // namespace gantt
