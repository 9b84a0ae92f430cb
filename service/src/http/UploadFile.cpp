/*
 * Collects bytes in a temporary file and then exposes them as one view. Appending comes first: the
 * first bytes() call on a non-empty file maps it, and append throws from then on, which keeps
 * size_ equal to the mapped length that the destructor unmaps.
 */
#include "http/UploadFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace gantt {

UploadFile::UploadFile(const std::filesystem::path& folder) {
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // Some file systems lack nameless files: make a named one and unlink it at once.
        std::string name = (folder / "gantt-upload-XXXXXX").string();
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("无法创建临时文件");
        ::unlink(name.c_str());
    }
}

UploadFile::~UploadFile() {
    if (mapping_) ::munmap(mapping_, size_);
    if (fd_ >= 0) ::close(fd_);
}

void UploadFile::append(const char* data, std::size_t size) {
    if (mapping_) throw std::logic_error("upload already mapped");
    while (size > 0) {
        // A write may take fewer bytes than asked or be interrupted by a signal, so loop until
        // none are left.
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("无法写入临时文件");
        data += written;
        size -= static_cast<std::size_t>(written);
        size_ += static_cast<std::size_t>(written);
    }
}

std::string_view UploadFile::bytes() {
    // mmap refuses a length of zero, so an empty upload gets an empty view and stays unmapped.
    if (size_ == 0) return {};
    if (!mapping_) {
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (mapped == MAP_FAILED) throw std::runtime_error("无法读取临时文件");
        mapping_ = mapped;
    }
    return {static_cast<const char*>(mapping_), size_};
}

}  // namespace gantt
