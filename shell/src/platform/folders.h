#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace lumora::platform {

// The folder that holds the running executable.
std::optional<std::filesystem::path> executable_dir();

// Per-user folders: roaming data follows the user (settings, documents), local data
// stays on this machine (logs, caches, the web view's store).
std::optional<std::filesystem::path> roaming_data_dir();
std::optional<std::filesystem::path> local_data_dir();
std::optional<std::filesystem::path> cache_dir();

// Total physical memory as the system reports it, in bytes.
std::uint64_t total_memory_bytes();

}  // namespace lumora::platform
