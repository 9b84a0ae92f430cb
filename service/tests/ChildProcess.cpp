/*
 * Spawns a program with its standard output and error on two pipes and reads them back under time
 * limits. Output is gathered in a buffer from which lines are cut, while errors are drained on
 * request. The exit code is stored once the child is reaped, and the destructor relies on it to
 * decide whether a kill is still needed.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace gantt::test {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int out[2], err[2];
    // Close-on-exec keeps these descriptors out of spawned programs; the dup2 copies made below
    // lose the flag, so the child holds just its standard streams.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, its reads would never see end of file after the child
    // exits.
    close(out[1]);
    close(err[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
    if (failed != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
    if (!exit_code_) {
        ::kill(pid_, SIGKILL);
        wait(std::chrono::seconds(10));
    }
    close(out_fd_);
    close(err_fd_);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before reading, since one read can bring several lines: from
        // "a\nb" the call answers "a" and leaves "b" for later.
        const auto newline = out_buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = out_buffer_.substr(0, newline);
            out_buffer_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{out_fd_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t count = read(out_fd_, chunk, sizeof chunk);
        // At end of file an unfinished last line stays in the buffer and is not returned.
        if (count <= 0) return std::nullopt;
        out_buffer_.append(chunk, static_cast<std::size_t>(count));
    }
}

void ChildProcess::signal(int signal_number) {
    ::kill(pid_, signal_number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    // A reaped pid can be reused by the system, so the stored code is answered instead of asking
    // again.
    if (exit_code_) return exit_code_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // A child ended by SIGKILL (9) gives 137.
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exit_code_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::string ChildProcess::error_output() {
    std::string text;
    char chunk[4096];
    pollfd ready{err_fd_, POLLIN, 0};
    // The zero timeout takes only what is there now; after the child has ended, read answers 0 and
    // stops the loop.
    while (poll(&ready, 1, 0) > 0) {
        const ssize_t count = read(err_fd_, chunk, sizeof chunk);
        if (count <= 0) break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
    return text;
}

}  // namespace gantt::test
