#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace gantt::exchange {

// What a zip from an untrusted upload may make us unpack. The sizes leave
// room for the export of the largest plan (kMaxPlanTasks, every column
// filled): a 40 MB sheet and 21 MB of shared strings.
struct ZipLimits {
    std::int64_t max_entries = 1000;
    std::uint64_t max_entry_bytes = 64u << 20;   // one unpacked part
    std::uint64_t max_total_bytes = 96u << 20;   // all parts read from one archive
    double max_ratio = 200;                      // unpacked size / packed size
    std::uint64_t ratio_floor_bytes = 1u << 20;  // small parts may compress as well as they like
};

// A read-only view of a zip archive held in memory. The bytes must outlive it.
class ZipArchive {
public:
    ZipArchive(std::string_view bytes, ZipLimits limits = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The unpacked content of the named entry, or nothing when it is absent.
    std::optional<std::string> read(const std::string& name);

private:
    ::zip* zip_ = nullptr;
    ZipLimits limits_;
    std::uint64_t total_read_ = 0;
};

}  // namespace gantt::exchange
