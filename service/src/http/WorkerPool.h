#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace gantt {

// The server's connections run here, one thread each: a connection that
// arrives while every worker is busy gets a new thread, up to `max_threads`,
// so a few slow or idle clients never hold up the others. Threads beyond
// `min_threads` end after a spell without work.
class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool(std::size_t min_threads, std::size_t max_threads,
               std::chrono::milliseconds idle_expiry = std::chrono::seconds(30));
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs what is queued, then waits for every worker to end.
    void shutdown() override;

private:
    void start_thread();
    void work();

    const std::size_t min_threads_;
    const std::size_t max_threads_;
    const std::chrono::milliseconds idle_expiry_;
    std::mutex mutex_;
    std::condition_variable job_ready_;
    std::condition_variable all_ended_;
    std::deque<std::function<void()>> jobs_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    bool shutting_down_ = false;
};

}  // namespace gantt
