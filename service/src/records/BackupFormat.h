#pragma once

namespace gantt {

// The name and newest version of the JSON backup a project is written to and
// restored from.
inline constexpr const char* kBackupFormat = "lumora-gantt-backup";
inline constexpr int kBackupVersion = 1;

}  // namespace gantt
