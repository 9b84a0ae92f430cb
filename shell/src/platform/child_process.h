#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumora::platform {

struct ProcessSpec {
    std::string program;  // a path, or a bare name looked up on the search path
    std::vector<std::string> args;
    std::optional<std::filesystem::path> working_dir;  // inherited when empty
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

    // Asks without waiting; an error of the query counts as still running.
    bool has_exited();

    // Waits at most `limit`; answers whether the process has ended.
    bool wait_for(std::chrono::milliseconds limit);

    // Ends the process and every process it started, however deep: the whole tree is
    // stopped first so nothing can fork away, then killed.
    void kill_tree();

    // Kills this process alone.
    void kill();

private:
    explicit ChildProcess(int pid) : pid_(pid) {}
    int pid_ = -1;
    bool exited_ = false;
};

// Runs a program to its end with output discarded and input from the null device.
// Answers its exit code, or nothing when it could not be started or did not exit normally.
std::optional<int> run_to_completion(const ProcessSpec& spec);

// Every descendant of `root` (children, grandchildren, ...), read from the process table.
std::vector<int> descendants_of(int root);

}  // namespace lumora::platform
