#include "storage/SessionStore.h"

#include <SQLiteCpp/Statement.h>

#include "storage/StatementHelpers.h"

namespace gantt {

void SessionStore::create(const std::string& token_hash, std::int64_t user_id, std::int64_t now) {
    auto insert = db_.statement(
        "INSERT INTO sessions (token_hash, user_id, created_at, last_used_at)"
        " VALUES (?, ?, ?, ?)");
    insert->bind(1, token_hash);
    insert->bind(2, static_cast<int64_t>(user_id));
    insert->bind(3, static_cast<int64_t>(now));
    insert->bind(4, static_cast<int64_t>(now));
    insert->exec();
}

std::optional<Session> SessionStore::find(const std::string& token_hash) {
    auto query = db_.statement(
        "SELECT s.token_hash, s.user_id, u.username, s.last_used_at,"
        " s.last_project_id FROM sessions s JOIN users u ON u.id = s.user_id"
        " WHERE s.token_hash = ?");
    query->bind(1, token_hash);
    if (!query->executeStep()) return std::nullopt;
    return Session{query->getColumn(0).getString(), query->getColumn(1).getInt64(),
                   query->getColumn(2).getString(), query->getColumn(3).getInt64(),
                   optional_integer(query->getColumn(4))};
}

void SessionStore::touch(const std::string& token_hash, std::int64_t now) {
    auto update = db_.statement("UPDATE sessions SET last_used_at = ? WHERE token_hash = ?");
    update->bind(1, static_cast<int64_t>(now));
    update->bind(2, token_hash);
    update->exec();
}

void SessionStore::remove(const std::string& token_hash) {
    auto statement = db_.statement("DELETE FROM sessions WHERE token_hash = ?");
    statement->bind(1, token_hash);
    statement->exec();
}

void SessionStore::remove_others(std::int64_t user_id, const std::string& keep_hash) {
    auto statement = db_.statement("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?");
    statement->bind(1, static_cast<int64_t>(user_id));
    statement->bind(2, keep_hash);
    statement->exec();
}

void SessionStore::remove_unused_since(std::int64_t cutoff) {
    auto statement = db_.statement("DELETE FROM sessions WHERE last_used_at < ?");
    statement->bind(1, static_cast<int64_t>(cutoff));
    statement->exec();
}

void SessionStore::set_last_project(const std::string& token_hash, std::int64_t project_id) {
    auto update = db_.statement("UPDATE sessions SET last_project_id = ? WHERE token_hash = ?");
    update->bind(1, static_cast<int64_t>(project_id));
    update->bind(2, token_hash);
    update->exec();
}

}  // namespace gantt
