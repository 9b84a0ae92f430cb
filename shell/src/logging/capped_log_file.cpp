/*
 * Appends lines through a raw descriptor and keeps its own count of the file's size, so the cap is
 * tested without asking the system at each write. A descriptor of -1 means no file is open, and
 * the next write tries to open it again.
 */
#include "logging/capped_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lumora::logging {

CappedLogFile::CappedLogFile(std::filesystem::path path, std::uintmax_t cap)
    : path_(std::move(path)), cap_(cap) {
    std::filesystem::create_directories(path_.parent_path());  // throws on failure
    if (!open_append()) throw std::system_error(errno, std::generic_category(), path_.string());
    if (size_ >= cap_) restart_empty();
}

CappedLogFile::~CappedLogFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool CappedLogFile::open_append() {
    // Close-on-exec keeps the descriptor out of programs the shell starts.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    return true;
}

void CappedLogFile::restart_empty() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    open_append();
}

void CappedLogFile::write(std::string_view line) {
    if (fd_ < 0 && !open_append()) return;
    // With a cap of 40000, 39990 bytes plus a 20-byte line starts a new file. A line longer than
    // the cap is still written whole into an empty file.
    if (size_ > 0 && size_ + line.size() > cap_) {
        restart_empty();
        if (fd_ < 0) return;
    }
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        // An interrupted write is repeated, and a short one continues from where it stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    size_ += done;
}

}  // namespace lumora::logging
