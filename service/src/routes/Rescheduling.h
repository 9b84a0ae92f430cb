#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/Connection.h"

namespace gantt {

// Automatic scheduling after a change, inside the caller's transaction: the
// user's change and every date it moves are stored together or not at all.
class Rescheduling {
public:
    // Reads whether the project schedules automatically; when it does not,
    // nothing here reads or writes anything.
    Rescheduling(Connection& db, std::int64_t project_id);

    bool active() const { return active_; }

    // Places every automatic task that a change of `changed` (their dates,
    // mode or incoming links) reaches, and stores the new dates. With
    // `changed` empty, places every task (a new calendar, the switch turned
    // on). Refuses (ApiError 400 naming the tasks) links that form a cycle.
    void run(std::span<const std::int64_t> changed);
    void run_all();

    // Before the calendar changes: each automatic task keeps the working days
    // it has now, so the next run_all() counts them out on the new calendar.
    void keep_durations();

    // Tasks whose dates the engine changed, by id.
    const std::vector<std::int64_t>& moved() const { return moved_; }
    // The moved tasks but `except` as a JSON array of task records.
    std::string moved_text(std::int64_t except = 0) const;

    // `object_text` (a JSON object) with `"rescheduled": moved_text(except)`
    // added, when active; unchanged otherwise.
    std::string answer(std::string object_text, std::int64_t except = 0) const;

private:
    void schedule(std::optional<std::span<const std::int64_t>> changed);

    Connection& db_;
    std::int64_t project_id_;
    bool active_;
    std::vector<std::int64_t> moved_;
    std::unordered_map<std::int64_t, int> durations_;  // by task id
};

}  // namespace gantt
