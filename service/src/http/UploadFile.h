#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace gantt {

// An uploaded file kept out of the heap: written to a nameless file in the
// temporary folder as it arrives and read back through a read-only mapping,
// so a large upload costs page cache rather than memory that stays with the
// process. Both go when this object does.
class UploadFile {
public:
    explicit UploadFile(
        const std::filesystem::path& folder = std::filesystem::temp_directory_path());
    ~UploadFile();
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;

    // Throws std::runtime_error when the disk refuses the bytes.
    void append(const char* data, std::size_t size);
    std::size_t size() const { return size_; }
    // The whole file; valid until this object ends.
    std::string_view bytes();

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;
};

}  // namespace gantt
