#pragma once

// Owns the backend service process: finds it, starts it, waits for its health answer,
// reports on it, stops it, and ends its whole process tree when the window closes.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "app/sidecar_state.h"
#include "platform/child_process.h"
#include "platform/host.h"

namespace lumora::shell {

// Starts the service from the sidecar folder with the fixed command line; never waits
// for it to become ready. Answers the child or an error text ("未找到 Python",
// "启动失败: ...").
std::variant<platform::ChildProcess, std::string> start_sidecar(std::string_view sidecar_dir,
                                                                std::uint16_t port,
                                                                std::string_view data_dir);

// Polls GET /api/health on the loopback address until it answers 200 or `timeout`
// whole seconds have passed since the first attempt.
bool wait_for_sidecar(std::uint16_t port, int timeout_seconds);

enum class Readiness { Ready, TimedOut, Exited };

// The same wait for the service this shell started: an answer counts only while the
// child's own process tree listens on the port, and the wait ends as soon as the child
// has ended (say, because another program already holds the port).
Readiness wait_for_own_sidecar(platform::ChildProcess& child, std::uint16_t port,
                               int timeout_seconds);

// "退出码 3" or "信号 9".
std::string describe(const platform::ExitStatus& status);

// From now on the event loop notices the held service ending at any time: it logs the
// exit code or signal, the status answers not running, and the process is reaped.
void watch_sidecar(SidecarState& state);

// The pause after a failed attempt: short at first, so a service that starts in a few
// milliseconds is seen at once, and never longer than 500 ms.
std::chrono::milliseconds poll_delay(int failed_attempts);

// Run once by the startup hook: resolve the folders, start the service, await it, log.
void run_startup_sequence(platform::App& app);

SidecarStatus get_sidecar_status(SidecarState& state);

// Ends the service's process tree if there is one; always answers "已停止".
std::string stop_sidecar(SidecarState& state);

// Run by the close handler before the process ends.
void close_cleanup(SidecarState& state);

}  // namespace lumora::shell
