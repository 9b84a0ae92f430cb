/*
 * Polls the parent process id on its own thread until it changes or the destructor stops the wait.
 */
#include "ParentWatch.h"

#include <unistd.h>

namespace gantt {

ParentWatch::ParentWatch(pid_t parent, std::function<void()> on_orphaned,
                         std::chrono::milliseconds interval) {
    thread_ = std::thread([this, parent, interval, on_orphaned = std::move(on_orphaned)] {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (::getppid() != parent) {
                // Releases the mutex so that the destructor can set stopping_ during the callback;
                // its join() still waits for the callback to return.
                lock.unlock();
                on_orphaned();
                return;
            }
            if (wake_.wait_for(lock, interval, [this] { return stopping_; })) return;
        }
    });
}

ParentWatch::~ParentWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace gantt
