#pragma once

#include <map>
#include <string>

namespace gantt::exchange::testing {

// Builds zip archives (and minimal .xlsx workbooks) in memory for tests.
struct ArchiveBuilder {
    std::map<std::string, std::string> entries;
    bool store_only = false;  // no compression

    std::string build() const;

    // A workbook with one sheet "任务" holding `sheet_data` (the inside of
    // <sheetData>), optional shared strings (inside <sst>) and extra styles.
    static ArchiveBuilder workbook(const std::string& sheet_data,
                                   const std::string& shared_strings = "",
                                   const std::string& cell_xfs = "<xf numFmtId=\"0\"/>",
                                   const std::string& num_fmts = "");
};

}  // namespace gantt::exchange::testing
