/*
 * Looks up, adds and updates accounts in the users table through bound statements on one
 * connection. Both lookups select the same three columns and hand the stepped row to one shared
 * reader.
 */
#include "storage/UserStore.h"

namespace gantt {

namespace {

// Expects id, username and password_hash as columns 0 to 2, so a changed SELECT must keep that
// order. No matching row gives an empty optional.
std::optional<User> read_user(Statement& query) {
    if (!query.step()) return std::nullopt;
    return User{query.integer(0), query.string(1), query.string(2)};
}

}  // namespace

std::optional<User> UserStore::find_by_name(const std::string& username) {
    auto query = db_.statement("SELECT id, username, password_hash FROM users WHERE username = ?");
    query.bind(1, username);
    return read_user(query);
}

std::optional<User> UserStore::find(std::int64_t id) {
    auto query = db_.statement("SELECT id, username, password_hash FROM users WHERE id = ?");
    query.bind(1, id);
    return read_user(query);
}

std::int64_t UserStore::create(const std::string& username, const std::string& password_hash,
                               const std::string& created_at) {
    auto insert =
        db_.statement("INSERT INTO users (username, password_hash, created_at) VALUES (?, ?, ?)");
    insert.bind(1, username);
    insert.bind(2, password_hash);
    insert.bind(3, created_at);
    insert.run();
    // The rowid is kept per connection, so it must be read before another insert runs on it.
    return db_.getLastInsertRowid();
}

void UserStore::set_password_hash(std::int64_t id, const std::string& password_hash) {
    auto update = db_.statement("UPDATE users SET password_hash = ? WHERE id = ?");
    update.bind(1, password_hash);
    update.bind(2, id);
    update.run();
}

}  // namespace gantt
