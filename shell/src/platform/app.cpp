/*
 * Derives the application's folders by joining the identifier to the per-user base folders, and
 * ends the process in a controlled way. A base folder that cannot be found passes through as an
 * empty optional, so callers must check each result.
 */
#include <unistd.h>

#include <cstdio>

#include "logging/log.h"
#include "platform/folders.h"
#include "platform/host.h"

namespace lumora::platform {

std::optional<std::filesystem::path> App::resource_dir() const {
    return executable_dir();
}

std::optional<std::filesystem::path> App::app_data_dir() const {
    auto dir = roaming_data_dir();
    if (!dir) return std::nullopt;
    return *dir / identity_.identifier;
}

std::optional<std::filesystem::path> App::app_local_data_dir() const {
    auto dir = local_data_dir();
    if (!dir) return std::nullopt;
    return *dir / identity_.identifier;
}

std::optional<std::filesystem::path> App::app_log_dir() const {
    auto dir = app_local_data_dir();
    if (!dir) return std::nullopt;
    return *dir / "logs";
}

// _exit() skips destructors and stdio buffers, hence the explicit flushes. The hook runs first so
// that whatever it logs is still written.
void App::exit(int code) const {
    if (exit_hook_) exit_hook_();
    logging::flush();
    std::fflush(stdout);
    ::_exit(code);
}

}  // namespace lumora::platform
