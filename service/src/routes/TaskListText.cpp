/*
 * Writes a project's tasks straight from the visited rows into JSON text, taking the span first so
 * that the builder is given the count up front.
 */
#include "routes/TaskListText.h"

#include "http/WireFormat.h"
#include "storage/TaskStore.h"

namespace gantt {

std::string task_list_text(Connection& db, std::int64_t project_id) {
    TaskStore store(db);
    const auto span = store.span(project_id);
    TaskArrayText text(span.count);
    store.visit(project_id, span, [&text](const TaskView& task) { text.add(task); });
    return text.take();
}

}  // namespace gantt
