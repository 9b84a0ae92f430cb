/*
 * Finds the per-user folders through GLib and the program's own folder through /proc, and offers
 * the file operations around them. A folder lookup without an answer gives nullopt instead of an
 * empty path. The file operations report failure through std::error_code, and the memory query
 * reports it as 0.
 */
#include "platform/folders.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace lumora::platform {
namespace {

// GLib may answer null, as it does for a special folder that is not set up; the path takes its own
// copy of the text.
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

std::optional<std::filesystem::path> downloads_dir() {
    if (auto dir = non_empty(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))) return dir;
    return non_empty(g_get_home_dir());
}

std::filesystem::path create_temp_file(const std::filesystem::path& folder, std::string_view prefix,
                                       std::error_code& error) {
    // mkstemp overwrites the six X's in place, so after the call pattern holds the real name,
    // which is what gets returned.
    std::string pattern = (folder / (std::string(prefix) + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    // mkstemp keeps the file to its owner; a saved file gets what the user's umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    error.clear();
    return pattern;
}

std::error_code rename_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL and ENOSYS lead on to the link below; another code, such as EEXIST for a taken name,
    // is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return {errno, std::generic_category()};
    // A file system without the flag: a second link fails on a taken name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
    ::unlink(from.c_str());
    return {};
}

std::uint64_t total_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    // Widened before multiplying, since long can be 32 bits: 1048576 pages of 4096 bytes are
    // 4294967296.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace lumora::platform
