#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Connection.h"

namespace gantt {

// Who and what opens a change set.
struct ChangeStart {
    std::int64_t project_id = 0;
    std::string kind = "change";  // change, undo, redo
    std::string verb;             // 编辑, 拖动, 导入 ...
    std::int64_t user_id = 0;
    std::string username;
    std::string gesture;  // requests with the same token join one change set
    std::string label;    // undo and redo repeat the label they act on
};

struct ChangeSummary {
    std::int64_t id = 0;
    std::int64_t revision = 0;
    std::string label;
    std::string kind;
    std::string username;
    std::string created_at;
    int tasks = 0, resources = 0, links = 0, other = 0;
};

struct StackTop {
    std::int64_t id = 0;
    std::string label;
};

// "拖动 需求调研", "删除 3 个任务", "修改日历": a change set's label from its
// verb, the one task it names (when it names one) and how many it names.
std::string change_label(std::string_view verb, const std::optional<std::string>& subject,
                         int subjects);

// A project's revision as SQL, for the row `project` (an alias of projects):
// its latest closed change set's, and never below the count files before
// this kept in projects.revision. Read, not stored, so that a change writes
// no page of its project.
std::string revision_sql(std::string_view project);

// The change journal of every project: change sets, the states of the rows
// each touched, and the undo and redo stacks. Callers own the transaction;
// a change set is opened and closed inside the one that makes the change.
class Journal {
public:
    explicit Journal(Connection& db) : db_(db) {}

    // From here on the triggers record every row change into the change set:
    // a new one, or the project's latest when it came from the same gesture
    // of the same user and nothing came between. One at a time per journal.
    std::int64_t open(const ChangeStart& start);
    // The change acts on `subjects` tasks, one of them named `subject`.
    void name(std::int64_t change_set, std::optional<std::string_view> subject, int subjects = 1);
    // Stops recording, counts the rows, numbers the change set with the
    // project's next revision and puts it on its stack. A change that changed
    // nothing leaves no change set behind.
    void close(std::int64_t change_set);

    std::int64_t revision(std::int64_t project_id);
    std::optional<StackTop> top(std::int64_t project_id, std::string_view stack);
    // Newest first: those after `since`, at most `limit`.
    std::vector<ChangeSummary> history(std::int64_t project_id, std::int64_t since, int limit);

    // Puts back every row `change_set` touched as it was before, inside the
    // change set now open. Refuses (ApiError 409: "无法{action}「label」：
    // 任务「…」之后已被修改") when any of those rows changed since, and then
    // changes nothing.
    void revert(std::int64_t change_set, std::string_view action);
    // Takes `change_set` off its stack; `onto` puts it there instead.
    void restack(std::int64_t change_set, std::optional<std::string_view> onto);

    // Drops the change sets of a project beyond the newest `keep` that are
    // also older than `max_age_days`.
    void prune(std::int64_t project_id, int keep, int max_age_days);

private:
    // The change set this journal opened, kept in memory until it closes: a
    // new one is written once, complete, when it closes.
    struct Opened {
        std::int64_t id = 0;
        ChangeStart start;
        std::string created_at;
        bool joined = false;  // stored by an earlier request of the gesture
        std::optional<std::string> subject;
        int subjects = 0;
    };

    Connection& db_;
    std::optional<Opened> opened_;
};

}  // namespace gantt
