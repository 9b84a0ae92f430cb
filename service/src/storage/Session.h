#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gantt {

// A logged-in session, found by the hash of its bearer token.
struct Session {
    std::string token_hash;
    std::int64_t user_id = 0;
    std::string username;
    std::int64_t last_used_at = 0;  // Unix seconds
    // The project whose tasks this session listed last.
    std::optional<std::int64_t> last_project_id;
};

}  // namespace gantt
