/*
 * Records sessions under their token hash and looks them up, refreshes them and ends them by it.
 * The store reads no clock and computes no hash: callers pass both in, and the times they pass to
 * create, touch and remove_unused_since must share one unit for the expiry comparison to work.
 */
#include "storage/SessionStore.h"

namespace gantt {

void SessionStore::create(const std::string& token_hash, std::int64_t user_id, std::int64_t now) {
    auto insert = db_.statement(
        "INSERT INTO sessions (token_hash, user_id, created_at, last_used_at)"
        " VALUES (?, ?, ?, ?)");
    insert.bind(1, token_hash);
    insert.bind(2, user_id);
    insert.bind(3, now);
    // A new session counts as used at its creation, so the expiry sweep measures from there until
    // the first touch.
    insert.bind(4, now);
    insert.run();
}

// The inner join supplies the username, and also means that a session whose user row is gone is
// not found.
std::optional<Session> SessionStore::find(const std::string& token_hash) {
    auto query = db_.statement(
        "SELECT s.token_hash, s.user_id, u.username, s.last_used_at,"
        " s.last_project_id FROM sessions s JOIN users u ON u.id = s.user_id"
        " WHERE s.token_hash = ?");
    query.bind(1, token_hash);
    if (!query.step()) return std::nullopt;
    // Aggregate initialization: the values follow the field order of Session, so reordering its
    // fields requires reordering these.
    return Session{query.string(0), query.integer(1), query.string(2), query.integer(3),
                   query.optional_integer(4)};
}

// A hash that matches no session changes nothing and is not reported.
void SessionStore::touch(const std::string& token_hash, std::int64_t now) {
    auto update = db_.statement("UPDATE sessions SET last_used_at = ? WHERE token_hash = ?");
    update.bind(1, now);
    update.bind(2, token_hash);
    update.run();
}

void SessionStore::remove(const std::string& token_hash) {
    auto statement = db_.statement("DELETE FROM sessions WHERE token_hash = ?");
    statement.bind(1, token_hash);
    statement.run();
}

void SessionStore::remove_others(std::int64_t user_id, const std::string& keep_hash) {
    auto statement = db_.statement("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?");
    statement.bind(1, user_id);
    statement.bind(2, keep_hash);
    statement.run();
}

void SessionStore::remove_unused_since(std::int64_t cutoff) {
    // Strictly before: with a cutoff of 1000, a session last used at 999 goes and one used at 1000
    // stays.
    auto statement = db_.statement("DELETE FROM sessions WHERE last_used_at < ?");
    statement.bind(1, cutoff);
    statement.run();
}

void SessionStore::set_last_project(const std::string& token_hash, std::int64_t project_id) {
    auto update = db_.statement("UPDATE sessions SET last_project_id = ? WHERE token_hash = ?");
    update.bind(1, project_id);
    update.bind(2, token_hash);
    update.run();
}

}  // namespace gantt
