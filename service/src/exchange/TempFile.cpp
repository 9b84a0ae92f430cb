/*
 * Reserves a unique file on disk and keeps just its path, so other code can open it by name while
 * this object lives.
 */
#include "TempFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ExchangeError.h"

namespace gantt::exchange {

TempFile::TempFile(const std::string& suffix) {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "lumora-XXXXXX").string() + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Fills in the X's in place, hence the writable, null-terminated buffer; the suffix length
    // tells it where they end.
    const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
    // A throw here skips the destructor, but no file exists yet.
    if (fd < 0) throw ExchangeError("无法创建临时文件", 500);
    ::close(fd);
    path_ = name.data();
}

TempFile::~TempFile() {
    ::unlink(path_.c_str());
}

std::string TempFile::read_all() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw ExchangeError("无法读取临时文件", 500);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace gantt::exchange
