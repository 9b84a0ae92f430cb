/*
 * Picks a parser from the content of the bytes themselves and returns one bundle shape for all
 * kinds; the sheet formats share TaskImport, so its rules apply equally to XLSX and CSV.
 */
#include "TaskFileReader.h"

#include "BackupReader.h"
#include "CsvReader.h"
#include "FileFormat.h"
#include "TaskImport.h"
#include "XlsxReader.h"

namespace gantt::exchange {

ExchangeBundle TaskFileReader::read(std::string_view bytes) const {
    switch (detect_format(bytes)) {
        case FileFormat::Xlsx:
            return {TaskImport::read(XlsxReader(limits_).read(bytes)), {}};
        case FileFormat::Csv:
            return {TaskImport::read(CsvReader().read(bytes)), {}};
        case FileFormat::Backup:
            break;
    }
    // Backups leave the switch and are read here, so control cannot run off the end without a
    // result.
    return BackupReader().read(bytes);
}

}  // namespace gantt::exchange
