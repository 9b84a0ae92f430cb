#include "storage/Database.h"

#include "storage/Migrations.h"

namespace gantt {

ConnectionLease::~ConnectionLease() {
    if (connection_) owner_->release(std::move(connection_));
}

Database::Database(std::filesystem::path file, std::size_t max_connections)
    : file_(std::move(file)), max_connections_(max_connections) {
    auto connection = open_connection();
    connection->exec("PRAGMA journal_mode=WAL");
    migrate(*connection);
    idle_.push_back(std::move(connection));
    open_count_ = 1;
}

std::unique_ptr<SQLite::Database> Database::open_connection() const {
    auto connection = std::make_unique<SQLite::Database>(
        file_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX,
        5000);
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
        return ConnectionLease(*this, open_connection());
    } catch (...) {
        std::lock_guard relock(mutex_);
        --open_count_;
        returned_.notify_one();
        throw;
    }
}

void Database::release(std::unique_ptr<SQLite::Database> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    returned_.notify_one();
}

}  // namespace gantt
