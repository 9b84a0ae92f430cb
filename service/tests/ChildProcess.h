#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace gantt::test {

// A program run as a child process with its output captured; killed and
// reaped when the object ends.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The next line of standard output, or nothing when none comes in time.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    void signal(int signal_number);
    // The exit code (128 + signal when killed), waiting at most `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Everything written to standard error (after the process ended).
    std::string error_output();

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_buffer_;
    std::optional<int> exit_code_;
};

}  // namespace gantt::test
