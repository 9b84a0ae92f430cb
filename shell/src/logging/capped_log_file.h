#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lumora::logging {

// One append-only log file that never grows past its cap: a line that would push a
// non-empty file over the cap deletes the file and starts a new one with that line.
// No numbered or dated copies are kept.
class CappedLogFile {
public:
    static constexpr std::uintmax_t kDefaultCap = 40000;

    // Creates the folder and opens the file; throws std::system_error when either fails.
    explicit CappedLogFile(std::filesystem::path path, std::uintmax_t cap = kDefaultCap);
    ~CappedLogFile();
    CappedLogFile(const CappedLogFile&) = delete;
    CappedLogFile& operator=(const CappedLogFile&) = delete;

    // A failed write loses the line; the next write tries again.
    void write(std::string_view line);

    const std::filesystem::path& path() const { return path_; }

private:
    bool open_append();
    void restart_empty();

    std::filesystem::path path_;
    std::uintmax_t cap_;
    int fd_ = -1;
    std::uintmax_t size_ = 0;
};

}  // namespace lumora::logging
