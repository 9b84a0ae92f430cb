#pragma once

#include <string>

namespace gantt::exchange {

// A uniquely named file in the system's temporary folder, removed on destruction.
class TempFile {
public:
    explicit TempFile(const std::string& suffix);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    std::string read_all() const;

private:
    std::string path_;
};

}  // namespace gantt::exchange
