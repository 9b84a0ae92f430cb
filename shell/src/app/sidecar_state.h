#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/identity.h"
#include "platform/child_process.h"

namespace lumora::shell {

// The service process this shell started, shared between the startup hook, the
// commands and the close handler.
struct SidecarState {
    std::mutex lock;
    std::optional<platform::ChildProcess> child;
    std::uint16_t port = kSidecarPort;
};

struct SidecarStatus {
    bool running = false;
    std::uint16_t port = kSidecarPort;
    std::string version{kSidecarVersion};
};

inline nlohmann::ordered_json to_json(const SidecarStatus& status) {
    return {{"running", status.running}, {"port", status.port}, {"version", status.version}};
}

}  // namespace lumora::shell
