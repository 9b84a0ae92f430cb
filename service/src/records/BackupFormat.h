#pragma once

namespace gantt {

// The name and newest version of the JSON backup a project is written to and
// restored from. Version 2 added the project's working calendar, its
// scheduling switch, and each task's link kinds, mode and "not before" date;
// version 3 each task's parent and place. Older backups read as flat plans
// of plain links in a project working every day.
inline constexpr const char* kBackupFormat = "lumora-gantt-backup";
inline constexpr int kBackupVersion = 3;

}  // namespace gantt
