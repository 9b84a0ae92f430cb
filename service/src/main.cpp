#include <malloc.h>
#include <sodium.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include "Config.h"
#include "ParentWatch.h"
#include "Service.h"

namespace {

// SIGINT and SIGTERM are taken by a thread of their own, which stops the
// server; the handler-free route keeps shutdown out of signal context.
sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// glibc's default gives threads up to eight heaps (arenas) per core, and
// memory freed in one is not reused by threads of another: with a thread per
// connection, a few large requests would leave their peak in many heaps.
void tune_allocator() {
    mallopt(M_ARENA_MAX, 2);
}

}  // namespace

int main(int argc, char** argv) {
    const pid_t parent = ::getppid();
    auto parsed = gantt::parse_command_line(argc, argv);
    if (auto* exit = std::get_if<gantt::ExitRequest>(&parsed)) {
        (exit->code == 0 ? std::cout : std::cerr) << exit->message << std::endl;
        return exit->code;
    }
    const auto& config = std::get<gantt::Config>(parsed);
    tune_allocator();
    if (sodium_init() < 0) {
        std::cerr << "gantt-sidecar: 无法初始化加密库" << std::endl;
        return 1;
    }
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // An orphaned service stops the way SIGTERM stops it.
    std::optional<gantt::ParentWatch> parent_watch;
    if (config.exit_with_parent) parent_watch.emplace(parent, [] { ::kill(::getpid(), SIGTERM); });
    try {
        gantt::ServiceOptions options;
        options.data_dir = config.data_dir;
        options.allowed_origins = config.allowed_origins;
        options.initial_admin_password = gantt::initial_admin_password(config);
        gantt::Service service(std::move(options));
        const int port = service.bind(config.port);
        std::cout << "gantt-sidecar listening on http://127.0.0.1:" << port << std::endl;
        std::thread([&service, signals] {
            int received = 0;
            sigwait(&signals, &received);
            service.stop();
        }).detach();
        service.run();
    } catch (const std::exception& error) {
        std::cerr << "gantt-sidecar: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
