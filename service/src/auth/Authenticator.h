#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "auth/LoginThrottle.h"
#include "auth/PasswordHasher.h"
#include "storage/Database.h"
#include "storage/Session.h"
#include "storage/User.h"

namespace gantt {

// Accounts and sessions: login, bearer-token checks, password change.
class Authenticator {
public:
    using SystemClock = std::function<std::chrono::system_clock::time_point()>;

    struct Options {
        PasswordHasher::Cost hash_cost = PasswordHasher::interactive();
        LoginThrottle::Policy throttle{};
        // A session ends after this long without use.
        std::chrono::seconds idle_lifetime = std::chrono::hours(24 * 30);
        SystemClock clock = std::chrono::system_clock::now;
        LoginThrottle::Clock throttle_clock = std::chrono::steady_clock::now;
    };

    struct LoginResult {
        std::string token;
        User user;
    };

    static constexpr const char* kAdminName = "admin";

    Authenticator(Database& db, Options options);

    // Creates the preset account at first start; an existing one is left alone.
    void ensure_admin(const std::string& initial_password);

    // Throws ApiError: 400 for a refused login, 429 while throttled.
    LoginResult login(const std::string& username, const std::string& password);

    // The session named by an "Authorization: Bearer ..." header value, looked
    // up on the caller's connection. Throws ApiError 401 for a missing, unknown
    // or expired token.
    Session authenticate(Connection& connection, std::string_view authorization);

    // Throws ApiError 400 for a wrong old password or an unusable new one.
    // Ends the user's other sessions.
    void change_password(const Session& session, const std::string& old_password,
                         const std::string& new_password);

private:
    std::int64_t now_seconds() const;
    // Counts the attempt as failed before its password is checked (success
    // clears it), then waits out the throttle's delay or throws its 429.
    void wait_for_throttle(const std::string& key);
    const std::string& dummy_hash();

    Database& db_;
    Options options_;
    PasswordHasher hasher_;
    LoginThrottle throttle_;
    std::once_flag dummy_once_;
    std::string dummy_hash_;  // made on first need: hashing at start would delay readiness
};

}  // namespace gantt
