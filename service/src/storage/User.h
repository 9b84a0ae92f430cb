#pragma once

#include <cstdint>
#include <string>

namespace gantt {

struct User {
    std::int64_t id = 0;
    std::string username;
    std::string password_hash;  // Argon2id string; never leaves the service
};

}  // namespace gantt
