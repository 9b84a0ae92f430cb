#pragma once

namespace gantt::exchange {

// The columns of the task sheet, in the order the export writes them. The
// import finds each one by its header name (XlsxTaskWriter::header()), so the
// two sides share this order. New columns go last, so that readers which
// count columns still find the older ones in their places.
enum TaskColumn : int {
    kOrdinal,
    kName,
    kStart,
    kEnd,
    kProgress,
    kStatus,
    kAssignee,
    kMilestone,
    kPredecessors,
    kNotes,
    kColor,
    kOutlineLevel,
    kWbs,
    kTaskColumnCount
};

}  // namespace gantt::exchange
