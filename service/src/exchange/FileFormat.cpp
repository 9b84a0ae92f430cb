/*
 * Decides the format of an upload from its bytes, or throws. detect_format tests the zip
 * signatures, then the UTF-16 marks, then UTF-8 validity, and only in valid text looks for a
 * leading brace or a known column title. The order matters, because a zip or UTF-16 file could
 * otherwise be judged as badly encoded text.
 */
#include "FileFormat.h"

#include "CsvReader.h"
#include "ExchangeError.h"
#include "TaskImport.h"
#include "Utf8.h"

namespace gantt::exchange {
namespace {

constexpr int kHeaderSearchLines = 10;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
const char* const kUnsupported = "不支持的文件格式";
const char* const kWrongEncoding =
    "文件不是 UTF-8 编码的 CSV：请在表格程序中另存为“CSV UTF-8”后再导入";

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Text in a legacy double-byte encoding (GBK, Big5, Shift-JIS...): no control
// characters besides tab and line breaks, and every high byte paired.
bool looks_like_legacy_text(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
        if (b == 0x7F || b == 0x80 || b == 0xFF) return false;
        // A high byte takes the next one as its partner: D6 D0 passes as a pair, while a high byte
        // at the very end is refused.
        if (b > 0x80) {
            if (i + 1 == bytes.size()) return false;
            const auto trail = static_cast<unsigned char>(bytes[++i]);
            if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
        }
    }
    return true;
}

bool line_has_known_header(std::string_view line) {
    const char delim = detect_delimiter(line);
    size_t start = 0;
    // The <= lets an empty field after a trailing delimiter be tested too; start then becomes size
    // + 1 and the loop ends.
    while (start <= line.size()) {
        size_t end = line.find(delim, start);
        if (end == std::string_view::npos) end = line.size();
        std::string_view field = trim(line.substr(start, end - start));
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
            field = field.substr(1, field.size() - 2);
        }
        if (TaskImport::is_known_header(field)) return true;
        start = end + 1;
    }
    return false;
}

// Whether one of the first lines names at least one known column.
bool has_known_header(std::string_view text) {
    for (int i = 0; i < kHeaderSearchLines && !text.empty(); ++i) {
        const size_t eol = text.find_first_of("\r\n");
        // Without a line break eol is npos and substr takes the rest, so the last line is tested
        // before the loop stops.
        if (line_has_known_header(text.substr(0, eol))) return true;
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    return false;
}

}  // namespace

FileFormat detect_format(std::string_view bytes) {
    if (bytes.empty()) throw ExchangeError("文件为空");
    if (starts_with(bytes, "PK\x03\x04") || starts_with(bytes, std::string_view("PK\x05\x06", 4))) {
        return FileFormat::Xlsx;
    }
    if (starts_with(bytes, "\xFF\xFE") || starts_with(bytes, "\xFE\xFF")) {
        throw ExchangeError(kWrongEncoding);  // UTF-16 text, as "Unicode text" exports write it
    }
    std::string_view text = starts_with(bytes, kBom) ? bytes.substr(kBom.size()) : bytes;
    if (!is_valid_utf8(text)) {
        // The guess affects only which message the user sees; the file is refused either way.
        throw ExchangeError(looks_like_legacy_text(text) ? kWrongEncoding : kUnsupported);
    }
    const std::string_view body = trim(text);
    // Only the first character is tested here, so text judged a backup may still turn out not to
    // be valid JSON.
    if (!body.empty() && body.front() == '{') return FileFormat::Backup;
    if (has_known_header(body)) return FileFormat::Csv;
    throw ExchangeError(kUnsupported);
}

}  // namespace gantt::exchange
