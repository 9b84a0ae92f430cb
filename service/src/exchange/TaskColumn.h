#pragma once

namespace gantt::exchange {

// The columns of the task sheet, in the order the export writes them. The
// import finds each one by its header name (XlsxTaskWriter::header()), so the
// two sides share this order.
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
    kTaskColumnCount
};

}  // namespace gantt::exchange
