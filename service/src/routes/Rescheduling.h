#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/Connection.h"

namespace gantt {

// What a change of a project's tasks sets off, inside the caller's
// transaction: automatic scheduling (when the project has it on) and the
// roll-ups of summary tasks. The user's change and everything it moves are
// stored together or not at all.
class Rescheduling {
public:
    // Reads whether the project schedules automatically; when it does not,
    // nothing here reads or writes anything.
    Rescheduling(Connection& db, std::int64_t project_id);

    bool active() const { return active_; }

    // Places every automatic task that a change of `changed` (their dates,
    // mode or incoming links) reaches, and stores the new dates; run_all()
    // places every task (a new calendar, the switch turned on). Refuses
    // (ApiError 400 naming the tasks) links that form a cycle. Either way the
    // summaries then roll up their subtrees.
    void run(std::span<const std::int64_t> changed);
    void run_all();

    // Other tasks the change itself altered (their parent or place).
    void touched(std::span<const std::int64_t> ids);

    // Before the calendar changes: each automatic task keeps the working days
    // it has now, so the next run_all() counts them out on the new calendar.
    void keep_durations();

    // Tasks whose dates the engine changed, by id.
    const std::vector<std::int64_t>& moved() const { return moved_; }
    // `object_text` (a JSON object) with the tasks but `except` that the
    // change altered: "rescheduled" (those the engine moved; always there
    // when active) and "changed" (the rest, when there are any).
    std::string answer(std::string object_text, std::int64_t except = 0) const;
    // Whether answer() would add anything.
    bool has_answer(std::int64_t except = 0) const;

private:
    void schedule(std::optional<std::span<const std::int64_t>> changed);
    void roll_up();
    std::string tasks_text(const std::vector<std::int64_t>& ids) const;
    std::vector<std::int64_t> others(std::int64_t except) const;

    Connection& db_;
    std::int64_t project_id_;
    bool active_;
    std::vector<std::int64_t> moved_;
    std::vector<std::int64_t> altered_;                // rolled up or touched
    std::unordered_map<std::int64_t, int> durations_;  // by task id
};

}  // namespace gantt
