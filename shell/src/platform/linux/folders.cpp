#include "platform/folders.h"

#include <glib.h>
#include <unistd.h>

#include <system_error>

namespace lumora::platform {
namespace {

std::optional<std::filesystem::path> non_empty(const char* dir) {
    if (dir == nullptr || *dir == '\0') return std::nullopt;
    return std::filesystem::path(dir);
}

}  // namespace

std::optional<std::filesystem::path> executable_dir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

std::optional<std::filesystem::path> roaming_data_dir() {
    return non_empty(g_get_user_data_dir());
}

std::optional<std::filesystem::path> local_data_dir() {
    return non_empty(g_get_user_state_dir());
}

std::optional<std::filesystem::path> cache_dir() {
    return non_empty(g_get_user_cache_dir());
}

std::uint64_t total_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace lumora::platform
