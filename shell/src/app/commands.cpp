#include "app/commands.h"

#include "app/identity.h"
#include "app/supervisor.h"
#include "platform/folders.h"

namespace lumora::shell {

std::uint64_t total_memory_mb(std::uint64_t total_bytes) {
    return total_bytes >> 20;
}

nlohmann::ordered_json platform_info(std::string_view os, std::string_view arch,
                                     std::uint64_t total_bytes) {
    return {{"arch", arch}, {"os", os}, {"total_memory_mb", total_memory_mb(total_bytes)}};
}

platform::CommandTable shell_commands() {
    return {
        {"app_version", [](platform::App&) { return nlohmann::ordered_json(kVersion); }},
        {"get_platform_info",
         [](platform::App&) {
             return platform_info(kBuildOs, kBuildArch, platform::total_memory_bytes());
         }},
        {"get_sidecar_status",
         [](platform::App& app) { return to_json(get_sidecar_status(app.state<SidecarState>())); }},
        {"stop_sidecar",
         [](platform::App& app) {
             return nlohmann::ordered_json(stop_sidecar(app.state<SidecarState>()));
         }},
    };
}

}  // namespace lumora::shell
