#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumora::platform {

struct ProcessSpec {
    std::string program;  // a path, or a bare name looked up on the search path
    std::vector<std::string> args;
    std::optional<std::filesystem::path> working_dir;  // inherited when empty
    // The child ends when this process ends, however it ends (a crash or SIGKILL
    // included), so it can never be left behind on its own.
    bool end_with_parent = false;
};

// How a process ended: its exit code, or the signal that ended it.
struct ExitStatus {
    std::optional<int> code;
    std::optional<int> signal;
};

// A started child process. Its output goes nowhere, so it can never stall on a full
// pipe; its input and environment are the parent's. Destroying the object neither
// waits for nor ends the process.
class ChildProcess {
public:
    // Answers the child, or the system's description of why it could not be started.
    static std::variant<ChildProcess, std::string> start(const ProcessSpec& spec);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    int pid() const { return pid_; }

    // Asks without waiting. A process reaped elsewhere has ended; any other error of
    // the query counts as still running.
    bool has_exited();

    // How it ended, when this object has seen it end and the system said how.
    std::optional<ExitStatus> exit_status() const { return status_; }

    // Hands the reaping to the UI event loop: `on_exit` runs there once the process
    // has ended, and the process is reaped without leaving a zombie. From then on this
    // object only looks whether the process has ended and never reaps it itself.
    void watch_exit(std::function<void(ExitStatus)> on_exit);

    // Records an end reported by the event loop.
    void set_exited(ExitStatus status);

    // Waits at most `limit`; answers whether the process has ended.
    bool wait_for(std::chrono::milliseconds limit);

    // Ends the process and every process it started, however deep: the whole tree is
    // stopped first so nothing can fork away, then killed.
    void kill_tree();

    // Kills this process alone.
    void kill();

private:
    explicit ChildProcess(int pid) : pid_(pid) {}
    // Polls once without waiting; answers whether the process has ended.
    bool poll_exit();

    int pid_ = -1;
    bool exited_ = false;
    bool watched_ = false;
    std::optional<ExitStatus> status_;
};

// Runs a program to its end with output discarded and input from the null device.
// Answers its exit code, or nothing when it could not be started or did not exit normally.
std::optional<int> run_to_completion(const ProcessSpec& spec);

// Every descendant of `root` (children, grandchildren, ...), read from the process table.
std::vector<int> descendants_of(int root);

// Whether `root` or one of its descendants holds a socket listening on TCP `port`.
bool tree_listens_on(int root, std::uint16_t port);

}  // namespace lumora::platform
