#pragma once

#include <string_view>

namespace gantt::exchange {

enum class FileFormat { Xlsx, Backup, Csv };

// The kind of an uploaded file, judged by its content alone: a zip is an XLSX
// workbook, a JSON object a backup, UTF-8 text with a known header a CSV file.
// Anything else is an ExchangeError ("不支持的文件格式", or a hint about the
// text encoding when the file is text in another encoding).
FileFormat detect_format(std::string_view bytes);

}  // namespace gantt::exchange
