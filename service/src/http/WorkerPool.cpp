#include "http/WorkerPool.h"

#include <thread>

namespace gantt {

WorkerPool::WorkerPool(std::size_t min_threads, std::size_t max_threads,
                       std::chrono::milliseconds idle_expiry)
    : min_threads_(min_threads),
      max_threads_(std::max(max_threads, std::max<std::size_t>(min_threads, 1))),
      idle_expiry_(idle_expiry) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < min_threads_; ++i) start_thread();
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (idle_ < jobs_.size() && threads_ < max_threads_) start_thread();
    job_ready_.notify_one();
}

void WorkerPool::shutdown() {
    std::unique_lock lock(mutex_);
    shutting_down_ = true;
    job_ready_.notify_all();
    all_ended_.wait(lock, [this] { return threads_ == 0; });
}

// Called with the mutex held. Workers are detached: shutdown() waits for the
// count to reach zero instead of joining, so expired workers need no reaping.
void WorkerPool::start_thread() {
    std::thread([this] { work(); }).detach();
    ++threads_;
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        const bool woken = job_ready_.wait_for(lock, idle_expiry_,
                                               [this] { return !jobs_.empty() || shutting_down_; });
        --idle_;
        if (jobs_.empty() && (shutting_down_ || (!woken && threads_ > min_threads_))) break;
        if (jobs_.empty()) continue;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // its captures go before the lock is taken again
        lock.lock();
    }
    --threads_;
    // Notified with the lock held: shutdown() cannot return, and the pool
    // cannot be destroyed, before this thread has let go of the mutex.
    if (threads_ == 0) all_ended_.notify_all();
}

}  // namespace gantt
