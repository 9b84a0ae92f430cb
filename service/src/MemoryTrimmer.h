#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace gantt {

// Gives freed heap memory back to the system once large requests have
// quietened down: the allocator keeps what a burst of large bodies or answers
// left behind, and trimming after each one would cost every large read its
// pages again. One thread, asleep unless a trim is due.
class MemoryTrimmer {
public:
    explicit MemoryTrimmer(std::chrono::milliseconds quiet = std::chrono::seconds(1));
    ~MemoryTrimmer();
    MemoryTrimmer(const MemoryTrimmer&) = delete;
    MemoryTrimmer& operator=(const MemoryTrimmer&) = delete;

    // A large request has ended: trim once none has for the quiet time.
    void large_request_ended();

private:
    void run();

    const std::chrono::milliseconds quiet_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> due_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace gantt
