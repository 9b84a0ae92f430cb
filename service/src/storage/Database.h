#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "storage/Connection.h"

namespace gantt {

class Database;

// A connection borrowed from the pool; it goes back when the lease ends.
class ConnectionLease {
public:
    ConnectionLease(Database& owner, std::unique_ptr<Connection> connection)
        : owner_(&owner), connection_(std::move(connection)) {}
    ConnectionLease(ConnectionLease&&) noexcept = default;
    ConnectionLease& operator=(ConnectionLease&&) = delete;
    ~ConnectionLease();

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

private:
    Database* owner_;
    std::unique_ptr<Connection> connection_;
};

// The service's SQLite file. Every connection runs in WAL mode with
// synchronous=FULL and foreign keys on; the schema is migrated when opened.
class Database {
public:
    // Opens (creating if needed) the database file and brings its schema up to date.
    explicit Database(std::filesystem::path file, std::size_t max_connections = 16);

    ConnectionLease acquire();

    const std::filesystem::path& file() const { return file_; }

private:
    friend class ConnectionLease;

    std::unique_ptr<Connection> open_connection() const;
    void release(std::unique_ptr<Connection> connection);

    std::filesystem::path file_;
    std::size_t max_connections_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_count_ = 0;
};

}  // namespace gantt
