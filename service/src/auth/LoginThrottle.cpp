/*
 * Keeps a failure count and the time of the last failure per key, and derives a delay or a refusal
 * from them. Public methods take the mutex and read the clock; the _locked helpers and
 * forget_stale() expect it to be held already.
 */
#include "auth/LoginThrottle.h"

#include <algorithm>

namespace gantt {

namespace {
constexpr std::size_t kMaxEntries = 10000;
}

LoginThrottle::Verdict LoginThrottle::check(const std::string& key) {
    std::lock_guard lock(mutex_);
    return check_locked(key, clock_());
}

LoginThrottle::Verdict LoginThrottle::begin_attempt(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    const auto verdict = check_locked(key, now);
    // A refused attempt is not counted, so retrying during a lock-out does not prolong it.
    if (!verdict.refused) record_failure_locked(key, now);
    return verdict;
}

LoginThrottle::Verdict LoginThrottle::check_locked(const std::string& key,
                                                   std::chrono::steady_clock::time_point now) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return {};
    Entry& entry = it->second;
    if (now - entry.last_failure >= policy_.memory) {
        entries_.erase(it);
        return {};
    }
    Verdict verdict;
    // Once the pause is over the count remains, so with the defaults the next attempt waits 4 s
    // and, unless it succeeds, starts another 60 s lock-out.
    if (entry.failures >= policy_.lockout_failures) {
        const auto until = entry.last_failure + policy_.lockout;
        if (now < until) {
            verdict.refused = true;
            verdict.retry_after = std::max(std::chrono::seconds{1},
                                           std::chrono::ceil<std::chrono::seconds>(until - now));
            return verdict;
        }
    }
    // With the defaults, 3 earlier failures give 250 ms, 4 give 500 ms, 5 give 1 s, and 7 or more
    // stay at 4 s.
    const int extra = entry.failures - policy_.free_failures;
    if (extra >= 0) {
        auto delay = policy_.base_delay;
        for (int i = 0; i < extra && delay < policy_.max_delay; ++i) delay *= 2;
        verdict.delay = std::min(delay, policy_.max_delay);
    }
    return verdict;
}

void LoginThrottle::record_failure(const std::string& key) {
    std::lock_guard lock(mutex_);
    record_failure_locked(key, clock_());
}

void LoginThrottle::record_failure_locked(const std::string& key,
                                          std::chrono::steady_clock::time_point now) {
    if (entries_.size() >= kMaxEntries) forget_stale(now);
    Entry& entry = entries_[key];
    // record_failure() gets here without check_locked(), so an outdated count must be restarted
    // here too.
    if (entry.failures > 0 && now - entry.last_failure >= policy_.memory) entry.failures = 0;
    ++entry.failures;
    entry.last_failure = now;
}

void LoginThrottle::record_success(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

void LoginThrottle::forget_stale(std::chrono::steady_clock::time_point now) {
    std::erase_if(entries_, [&](const auto& item) {
        return now - item.second.last_failure >= policy_.memory;
    });
    // Under a flood of distinct names, drop the lot rather than grow without bound.
    if (entries_.size() >= kMaxEntries) entries_.clear();
}

}  // namespace gantt
