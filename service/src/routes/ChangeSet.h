#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/RequestContext.h"
#include "storage/Journal.h"

namespace gantt {

// The verb a client's X-Gesture names ("drag" → 拖动); none for a kind the
// service does not know.
std::optional<std::string_view> gesture_verb(std::string_view kind);

// Whether `token` may group requests into one gesture: 1 to 64 of A-Z a-z 0-9 _ -.
bool is_gesture_token(std::string_view token);

// One user gesture's change of a project, journaled inside the request's
// transaction: every row it (and automatic scheduling, roll-ups, cascades)
// touches is recorded with its state before and after. Open it after the
// transaction began and close it just before the commit.
class ChangeSet {
public:
    enum class Verb { Route, Gesture };

    // `verb` names the change; with Verb::Gesture a known X-Gesture names it
    // instead (a task's drag and its edit reach the same route).
    ChangeSet(RequestContext& context, std::int64_t project_id, std::string_view verb,
              Verb which = Verb::Route);
    ChangeSet(const ChangeSet&) = delete;
    ChangeSet& operator=(const ChangeSet&) = delete;

    // The task (or person, or baseline) the change acts on.
    void name(std::string_view subject) { journal_.name(id_, subject); }
    // The change acts on `count` tasks, unnamed ("导入 120 个任务").
    void count(int count) { journal_.name(id_, std::nullopt, count); }
    void close() { journal_.close(id_); }

private:
    Journal journal_;
    std::int64_t id_ = 0;
};

// Throws ApiError 409 with `current` (wire JSON) when the request names a
// version (If-Match, or `version` in `body_version`) other than `stored`.
void check_version(const RequestContext& context, std::int64_t stored, const std::string& title,
                   const std::string& current_json,
                   std::optional<std::int64_t> body_version = std::nullopt);

}  // namespace gantt
