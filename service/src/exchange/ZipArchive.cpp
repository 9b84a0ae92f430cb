/*
 * Opens a zip archive from memory with libzip and unpacks entries by name under the limits given.
 * The constructor checks the number of entries; read then checks the declared sizes before it
 * allocates anything, and the real size while unpacking. The bytes read add up over the archive's
 * life, so an entry that fits by itself can still be refused after others.
 */
#include "ZipArchive.h"

#include <zip.h>

#include <memory>

#include "ExchangeError.h"

namespace gantt::exchange {
namespace {

const char* const kDamaged = "文件已损坏或不完整，无法作为 XLSX 读取";
const char* const kTooLarge = "文件解压后过大或压缩比异常，已拒绝导入";

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes, ZipLimits limits) : limits_(limits) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw ExchangeError(kDamaged);
    }
    zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!zip_) {
        // The archive takes over the source only when opening succeeds; after a failure it must be
        // freed here.
        zip_source_free(source);
        throw ExchangeError(kDamaged);
    }
    const zip_int64_t entries = zip_get_num_entries(zip_, 0);
    if (entries < 0 || entries > limits_.max_entries) {
        // The destructor does not run when the constructor throws, so the archive has to be
        // released by hand.
        zip_discard(zip_);
        throw ExchangeError("压缩包中的文件数量过多，已拒绝导入");
    }
}

ZipArchive::~ZipArchive() {
    zip_discard(zip_);
}

std::optional<std::string> ZipArchive::read(const std::string& name) {
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
    if (index < 0) return std::nullopt;

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
        throw ExchangeError(kDamaged);
    }
    const std::uint64_t declared = st.size;
    // Testing the single entry first keeps a huge declared size from wrapping the sum. By default,
    // a 40 MB part after 60 MB already read is refused, as 100 exceeds 96.
    if (declared > limits_.max_entry_bytes || total_read_ + declared > limits_.max_total_bytes) {
        throw ExchangeError(kTooLarge);
    }
    // Multiplying avoids a division by a packed size of zero. By default, 2,097,152 bytes packed
    // into 10,000 are refused, because 200 times 10,000 is only 2,000,000.
    if (declared > limits_.ratio_floor_bytes &&
        static_cast<double>(declared) > limits_.max_ratio * static_cast<double>(st.comp_size)) {
        throw ExchangeError(kTooLarge);
    }

    std::unique_ptr<zip_file_t, EntryCloser> file(
        zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0));
    if (!file) throw ExchangeError(kDamaged);

    // One byte more than declared tells a header that understates the content.
    std::string content(declared + 1, '\0');
    std::uint64_t got = 0;
    while (got < content.size()) {
        const zip_int64_t n = zip_fread(file.get(), content.data() + got, content.size() - got);
        if (n < 0) throw ExchangeError(kDamaged);
        if (n == 0) break;
        got += static_cast<std::uint64_t>(n);
    }
    // Content beyond the declared size counts as too large, and content that ends early as
    // damaged.
    if (got != declared) throw ExchangeError(got > declared ? kTooLarge : kDamaged);
    content.resize(got);
    total_read_ += got;
    return content;
}

}  // namespace gantt::exchange
