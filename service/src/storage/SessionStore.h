#pragma once

#include <optional>
#include <string>

#include "storage/Connection.h"
#include "storage/Session.h"

namespace gantt {

// Sessions are kept by token hash only; the token itself is never stored.
class SessionStore {
public:
    explicit SessionStore(Connection& db) : db_(db) {}

    void create(const std::string& token_hash, std::int64_t user_id, std::int64_t now);
    std::optional<Session> find(const std::string& token_hash);
    void touch(const std::string& token_hash, std::int64_t now);
    void remove(const std::string& token_hash);
    // Ends every session of the user except `keep_hash`.
    void remove_others(std::int64_t user_id, const std::string& keep_hash);
    // Ends sessions last used before `cutoff`.
    void remove_unused_since(std::int64_t cutoff);
    void set_last_project(const std::string& token_hash, std::int64_t project_id);

private:
    Connection& db_;
};

}  // namespace gantt
