#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace lumora::platform {

// The folder that holds the running executable.
std::optional<std::filesystem::path> executable_dir();

// Per-user folders: roaming data follows the user (settings, documents), local data
// stays on this machine (logs, caches, the web view's store).
std::optional<std::filesystem::path> roaming_data_dir();
std::optional<std::filesystem::path> local_data_dir();
std::optional<std::filesystem::path> cache_dir();
// The user's downloads folder (XDG_DOWNLOAD_DIR), else the home folder.
std::optional<std::filesystem::path> downloads_dir();

// Creates a new empty file in `folder` named `prefix` and a few random characters.
std::filesystem::path create_temp_file(const std::filesystem::path& folder, std::string_view prefix,
                                       std::error_code& error);

// Moves `from` to `to` unless `to` exists; answers the failure (file_exists when taken).
std::error_code rename_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

// Total physical memory as the system reports it, in bytes.
std::uint64_t total_memory_bytes();

}  // namespace lumora::platform
