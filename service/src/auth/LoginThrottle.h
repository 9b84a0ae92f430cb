#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace gantt {

// Slows down password guessing per key (a user name): after a few free
// failures each attempt waits longer, and past a limit attempts are refused
// until a pause has passed since the last failure.
class LoginThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Policy {
        int free_failures = 3;
        std::chrono::milliseconds base_delay{250};
        std::chrono::milliseconds max_delay{4000};
        int lockout_failures = 10;
        std::chrono::seconds lockout{60};
        // Failures older than this are forgotten.
        std::chrono::seconds memory{15 * 60};
    };

    struct Verdict {
        bool refused = false;                 // answer 429 without checking
        std::chrono::seconds retry_after{0};  // when refused
        std::chrono::milliseconds delay{0};   // wait before checking otherwise
    };

    explicit LoginThrottle(Policy policy, Clock clock = std::chrono::steady_clock::now)
        : policy_(policy), clock_(std::move(clock)) {}

    Verdict check(const std::string& key);
    // check() and record_failure() in one step: an attempt that may go ahead
    // counts as failed until record_success() says otherwise, so however many
    // arrive at once, no more than the lock-out allows are ever let through.
    Verdict begin_attempt(const std::string& key);
    void record_failure(const std::string& key);
    void record_success(const std::string& key);

private:
    struct Entry {
        int failures = 0;
        std::chrono::steady_clock::time_point last_failure;
    };
    void forget_stale(std::chrono::steady_clock::time_point now);
    Verdict check_locked(const std::string& key, std::chrono::steady_clock::time_point now);
    void record_failure_locked(const std::string& key, std::chrono::steady_clock::time_point now);

    Policy policy_;
    Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace gantt
