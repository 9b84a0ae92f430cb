/*
 * Runs the service process from start to end. The startup sequence launches it, moves the child
 * into the shared state, waits for its health answer and then registers the exit watcher. From
 * then on the state's lock decides who handles an ending: stop and close take the child out of the
 * state before killing it, and the watcher reports only a child that is still there. Status reads
 * the same state, so a child must be stored before the wait and taken out before it is killed.
 */
#include "app/supervisor.h"

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/identity.h"
#include "app/sidecar_locator.h"
#include "logging/log.h"

namespace lumora::shell {
namespace {

// After the tree has been killed the child is normally gone within milliseconds; the
// bound only guards against a process the kernel cannot end promptly.
constexpr std::chrono::seconds kTreeEndWait{5};
constexpr std::chrono::seconds kDirectKillWait{2};
// Passed to the startup wait, which holds the calling thread for about this long at worst.
constexpr int kReadinessTimeoutSeconds = 15;

auto log() {
    return logging::get(kLogTarget);
}

// Shared by the packaged and the script launch, so both start the service with the same options.
std::vector<std::string> service_args(std::uint16_t port, std::string_view data_dir) {
    return {"--port", std::to_string(port), "--data-dir", std::string(data_dir),
            "--no-heartbeat-exit"};
}

std::variant<platform::ChildProcess, std::string> start_process(platform::ProcessSpec spec) {
    // A shell that is killed or crashes must not leave its service behind.
    spec.end_with_parent = true;
    auto started = platform::ChildProcess::start(spec);
    if (auto* error = std::get_if<std::string>(&started)) return "启动失败: " + *error;
    return started;
}

// Ends the child and everything it started, then waits for it within a bound; a
// child that outlives the bound is killed directly.
void end_tree(platform::ChildProcess& child) {
    child.kill_tree();
    if (!child.wait_for(kTreeEndWait)) {
        child.kill();
        // With the wait above, ending a stubborn child takes about 7 seconds at most, during which
        // callers hold the state's lock.
        child.wait_for(kDirectKillWait);
    }
}

}  // namespace

std::variant<platform::ChildProcess, std::string> start_sidecar(std::string_view sidecar_dir,
                                                                std::uint16_t port,
                                                                std::string_view data_dir) {
    const std::string working_dir = strip_verbatim_prefix(sidecar_dir);
    // A packaged executable wins, so no interpreter is probed when one is found.
    if (auto packaged = find_packaged(sidecar_dir)) {
        log()->info("启动打包 Sidecar: {}", *packaged);
        return start_process({*packaged, service_args(port, data_dir), working_dir});
    }

    const auto interpreter =
        choose_interpreter([](const std::string& program, const std::vector<std::string>& args) {
            return platform::run_to_completion({program, args, std::nullopt});
        });
    if (!interpreter) return std::string("未找到 Python");

    // The interpreter's own arguments must precede the script and the service's must follow it: py
    // -3.11 <dir>/main.py --port ...
    std::vector<std::string> args = interpreter->leading_args;
    args.push_back(std::string(sidecar_dir) + "/main.py");
    for (auto& arg : service_args(port, data_dir)) args.push_back(std::move(arg));
    return start_process({interpreter->program, std::move(args), working_dir});
}

// Attempts 1 to 20 wait 5 ms each. From the 21st the pause doubles from 10 ms: the 22nd waits 20
// ms, the 26th 320 ms, and the 27th would wait 640 ms but is cut to 500. The clamp keeps the shift
// at 6 or less however long the polling lasts.
std::chrono::milliseconds poll_delay(int failed_attempts) {
    // A refused connection costs microseconds: poll closely while a healthy service
    // is due to answer, then back off.
    constexpr int kQuickAttempts = 20;
    if (failed_attempts <= kQuickAttempts) return std::chrono::milliseconds(5);
    const int shift = std::clamp(failed_attempts - kQuickAttempts - 1, 0, 6);
    return std::min(std::chrono::milliseconds(10 << shift), std::chrono::milliseconds(500));
}

namespace {

// Polls the health endpoint; `answered` decides about a 200, `gave_up` is asked after
// every other outcome.
template <class Answered, class GaveUp>
Readiness poll_health(std::uint16_t port, int timeout_seconds, Answered answered, GaveUp gave_up) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::chrono::seconds timeout(timeout_seconds);
    for (int failed = 0;;) {
        const auto elapsed = Clock::now() - start;
        // Checked before each attempt, so a timeout of 0 answers TimedOut without sending a
        // request.
        if (std::chrono::duration_cast<std::chrono::seconds>(elapsed) >= timeout) {
            return Readiness::TimedOut;
        }

        // One attempt may take no longer than what is left to the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(timeout - elapsed);
        httplib::Client client("127.0.0.1", port);
        client.set_tcp_nodelay(true);
        client.set_follow_location(true);
        client.set_connection_timeout(left);
        client.set_read_timeout(left);
        client.set_write_timeout(left);
        if (auto result = client.Get("/api/health");
            result && result->status == 200 && answered()) {
            return Readiness::Ready;
        }
        if (gave_up()) return Readiness::Exited;

        std::this_thread::sleep_for(poll_delay(++failed));
    }
}

void log_unexpected_end(int pid, const platform::ExitStatus& status) {
    log()->error("Sidecar 已退出 (PID: {}, {})", pid, describe(status));
}

}  // namespace

// Takes a 200 from whatever program holds the port and has no child to watch, so it ends only with
// an answer or the timeout.
bool wait_for_sidecar(std::uint16_t port, int timeout_seconds) {
    return poll_health(
               port, timeout_seconds, [] { return true; }, [] { return false; }) ==
           Readiness::Ready;
}

Readiness wait_for_own_sidecar(platform::ChildProcess& child, std::uint16_t port,
                               int timeout_seconds) {
    return poll_health(
        port, timeout_seconds, [&] { return platform::tree_listens_on(child.pid(), port); },
        [&] { return child.has_exited(); });
}

// A signal takes precedence over an exit code; with neither, the cause is given as unknown.
std::string describe(const platform::ExitStatus& status) {
    if (status.signal) return "信号 " + std::to_string(*status.signal);
    if (status.code) return "退出码 " + std::to_string(*status.code);
    return "原因不明";
}

void watch_sidecar(SidecarState& state) {
    std::lock_guard guard(state.lock);
    if (!state.child) return;
    const int pid = state.child->pid();
    // The callback takes the same non-recursive lock that is held here, so it must run later and
    // not from within this call. It keeps a reference to the state, which has to outlive the
    // watch.
    state.child->watch_exit([&state, pid](platform::ExitStatus status) {
        std::lock_guard guard(state.lock);
        // A service the shell stopped itself is no news.
        if (!state.child || state.child->pid() != pid) return;
        state.child->set_exited(status);
        log_unexpected_end(pid, status);
    });
}

void run_startup_sequence(platform::App& app) {
    const auto data_dir = app.app_data_dir().value_or(".");
    std::error_code ignored;
    // A failure here does not stop the startup; the service is still launched with this folder.
    std::filesystem::create_directories(data_dir, ignored);

    const auto sidecar_path = app.resource_dir().value_or(".") / "sidecar";
    const std::string sidecar_dir = strip_verbatim_prefix(sidecar_path.string());
    const std::string data_dir_text = data_dir.string();

    log()->info("Sidecar 目录: {}", sidecar_dir);
    auto started = start_sidecar(sidecar_dir, kSidecarPort, data_dir_text);
    if (auto* error = std::get_if<std::string>(&started)) {
        log()->error("Sidecar 启动失败: {}", *error);
        return;
    }

    auto& child = std::get<platform::ChildProcess>(started);
    log()->info("Sidecar 已启动 (PID: {})", child.pid());
    auto& state = app.state<SidecarState>();
    {
        std::lock_guard guard(state.lock);
        state.port = kSidecarPort;
        // The local child is moved from after this, so the steps below reach it only through the
        // state.
        state.child = std::move(child);
    }

    // Every user of the state runs on this (UI) thread, which the wait holds anyway.
    auto readiness = Readiness::TimedOut;
    std::optional<platform::ExitStatus> ended;
    {
        std::lock_guard guard(state.lock);
        readiness = wait_for_own_sidecar(*state.child, kSidecarPort, kReadinessTimeoutSeconds);
        // Read under the same lock as the wait, so the status belongs to the child that was waited
        // for.
        ended = state.child->exit_status();
    }
    switch (readiness) {
        case Readiness::Ready:
            log()->info("Sidecar 已就绪");
            break;
        // A late service is kept and watched like a ready one, since it may still come up.
        case Readiness::TimedOut:
            log()->error("Sidecar 超时");
            break;
        case Readiness::Exited:
            log()->error("Sidecar 启动失败: 服务进程已退出 ({})",
                         describe(ended.value_or(platform::ExitStatus{})));
            // No watcher is needed for a process that has already ended. The child stays in the
            // state, where the status query sees it as exited.
            return;
    }
    watch_sidecar(state);
}

SidecarStatus get_sidecar_status(SidecarState& state) {
    std::lock_guard guard(state.lock);
    SidecarStatus status;
    // Running means the process is alive, not that it has answered a health check.
    status.running = state.child.has_value() && !state.child->has_exited();
    status.port = state.port;
    return status;
}

std::string stop_sidecar(SidecarState& state) {
    std::lock_guard guard(state.lock);
    // Emptying the state first makes the watcher stay silent about this ending, and makes a second
    // stop do nothing.
    if (auto child = std::exchange(state.child, std::nullopt)) end_tree(*child);
    return "已停止";
}

void close_cleanup(SidecarState& state) {
    log()->info("窗口关闭，清理进程...");
    std::lock_guard guard(state.lock);
    if (auto child = std::exchange(state.child, std::nullopt)) {
        // Read before the kill, for the log line that follows it.
        const int pid = child->pid();
        end_tree(*child);
        log()->info("已清理 PID: {}", pid);
    }
}

}  // namespace lumora::shell
