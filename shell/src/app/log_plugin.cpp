#include "app/log_plugin.h"

#include <stdexcept>
#include <string>

#include "app/identity.h"
#include "logging/log.h"

namespace lumora::shell {

void LogPlugin::initialize(platform::App& app) {
    const auto dir = app.app_log_dir();
    if (!dir) throw std::runtime_error("无法确定日志目录");
    logging::start({
        .file = *dir / (std::string(kProductName) + ".log"),
        .file_cap = 40000,
        .stdout_copies = 2,  // the facility's console output and the shell's own
        .most_verbose = logging::Level::Debug,
    });
}

}  // namespace lumora::shell
