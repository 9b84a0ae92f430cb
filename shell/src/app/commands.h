#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/host.h"

namespace lumora::shell {

// Bytes to whole mebibytes, rounded down.
std::uint64_t total_memory_mb(std::uint64_t total_bytes);

// {"arch", "os", "total_memory_mb"}, keys in that order.
nlohmann::ordered_json platform_info(std::string_view os, std::string_view arch,
                                     std::uint64_t total_bytes);

// The commands the page may call by name.
platform::CommandTable shell_commands();

}  // namespace lumora::shell
