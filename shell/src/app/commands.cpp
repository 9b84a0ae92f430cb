/*
 * Builds the table that maps command names to handlers for the page. Version, platform and sidecar
 * commands compute their answer on the spot through immediate, while printing answers through a
 * callback once the job ends. Sidecar commands share the SidecarState held by the app.
 */
#include "app/commands.h"

#include "app/identity.h"
#include "app/pdf_export.h"
#include "app/supervisor.h"
#include "platform/folders.h"

namespace lumora::shell {

std::uint64_t total_memory_mb(std::uint64_t total_bytes) {
    // A shift by 20 divides by 1048576, so 1572864 bytes (1.5 MiB) give 1.
    return total_bytes >> 20;
}

nlohmann::ordered_json platform_info(std::string_view os, std::string_view arch,
                                     std::uint64_t total_bytes) {
    return {{"arch", arch}, {"os", os}, {"total_memory_mb", total_memory_mb(total_bytes)}};
}

platform::CommandTable shell_commands() {
    using platform::immediate;
    return {
        {"app_version", immediate([](platform::App&) { return nlohmann::ordered_json(kVersion); })},
        {"get_platform_info", immediate([](platform::App&) {
             return platform_info(kBuildOs, kBuildArch, platform::total_memory_bytes());
         })},
        {"get_sidecar_status", immediate([](platform::App& app) {
             return to_json(get_sidecar_status(app.state<SidecarState>()));
         })},
        {"stop_sidecar", immediate([](platform::App& app) {
             return nlohmann::ordered_json(stop_sidecar(app.state<SidecarState>()));
         })},
        {"print_to_pdf", print_to_pdf_command()},
        {"cancel_print_to_pdf", cancel_print_to_pdf_command()},
    };
}

}  // namespace lumora::shell
