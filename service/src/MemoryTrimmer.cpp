/*
 * Runs one background thread that calls malloc_trim() once no large request has ended for the
 * quiet time; each new one moves the deadline back.
 */
#include "MemoryTrimmer.h"

#include <malloc.h>

namespace gantt {

MemoryTrimmer::MemoryTrimmer(std::chrono::milliseconds quiet)
    : quiet_(quiet), thread_([this] { run(); }) {}

MemoryTrimmer::~MemoryTrimmer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void MemoryTrimmer::large_request_ended() {
    {
        std::lock_guard lock(mutex_);
        due_ = std::chrono::steady_clock::now() + quiet_;
    }
    changed_.notify_all();
}

void MemoryTrimmer::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!due_) {
            changed_.wait(lock);
        } else if (std::chrono::steady_clock::now() < *due_) {
            changed_.wait_until(lock, *due_);
        } else {
            // Cleared before unlocking, so a deadline set during the trim survives and leads to
            // another.
            due_.reset();
            lock.unlock();
            malloc_trim(0);
            lock.lock();
        }
    }
}

}  // namespace gantt
