#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace gantt {

// Calls `on_orphaned` once when `parent`, the process that started this one (its
// parent id at start), has ended: the system then hands this process to another parent. A program
// that starts the service for its own use ties the service's life to its own this way,
// whether it ends cleanly or is killed.
class ParentWatch {
public:
    ParentWatch(pid_t parent, std::function<void()> on_orphaned,
                std::chrono::milliseconds interval = std::chrono::milliseconds(200));
    ~ParentWatch();
    ParentWatch(const ParentWatch&) = delete;
    ParentWatch& operator=(const ParentWatch&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace gantt
