/*
 * Finds, creates and re-hashes users; a lookup without a match gives an empty optional, and create
 * answers the new row's id.
 */
#pragma once

#include <optional>
#include <string>

#include "storage/Connection.h"
#include "storage/User.h"

namespace gantt {

class UserStore {
public:
    explicit UserStore(Connection& db) : db_(db) {}

    std::optional<User> find_by_name(const std::string& username);
    std::optional<User> find(std::int64_t id);
    std::int64_t create(const std::string& username, const std::string& password_hash,
                        const std::string& created_at);
    void set_password_hash(std::int64_t id, const std::string& password_hash);

private:
    // Borrowed, so the connection has to outlive the store.
    Connection& db_;
};

}  // namespace gantt
