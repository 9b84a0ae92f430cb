#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "storage/Baseline.h"
#include "storage/CalendarStore.h"  // ProjectCalendar
#include "storage/Project.h"
#include "storage/Resource.h"
#include "storage/Task.h"
#include "storage/TaskStore.h"  // TaskSummary
#include "storage/User.h"

namespace gantt {

// The records as they travel over the wire. Never carries password hashes.
nlohmann::json to_wire(const Project& project);
nlohmann::json to_wire(const Resource& resource);
nlohmann::json to_wire(const User& user);
nlohmann::json to_wire(const TaskSummary& summary);
// A working calendar: weekdays as 1 (Monday) to 7 (Sunday), exceptions by date.
nlohmann::json calendar_to_wire(const ProjectCalendar& calendar);
nlohmann::json exceptions_to_wire(const std::vector<schedule::CalendarException>& exceptions);

// A task record as JSON text, exactly as it appears in a list: the one writer
// of tasks, whether one is sent or thousands.
std::string to_wire_text(const TaskView& task);
inline std::string to_wire_text(const Task& task) {
    return to_wire_text(view_of(task));
}

// A JSON array of task records written as the tasks are handed in, so that a
// long list never exists as records. Only formats: the caller reads the tasks.
class TaskArrayText {
public:
    // `expected` is the number of tasks to come; it sizes the text.
    explicit TaskArrayText(std::size_t expected);
    TaskArrayText(const TaskArrayText&) = delete;
    TaskArrayText& operator=(const TaskArrayText&) = delete;

    void add(const TaskView& task);
    // The finished array; nothing may be added after it.
    std::string take();

private:
    void flush();

    std::string out_;
    // Tasks are written into this small buffer and handed over a few kilobytes
    // at a time: the string's checks on each of some forty short appends per
    // task cost more than the text itself.
    std::array<char, 16384> buffer_;
    char* end_ = buffer_.data();
    bool first_ = true;
};

// The same text as an array of to_wire(resource) sent with reply_json, written directly.
std::string resources_to_wire_text(const std::vector<Resource>& resources);
// A JSON array of baseline records with each stored snapshot spliced in as an array.
std::string baselines_to_wire_text(const std::vector<Baseline>& baselines);

}  // namespace gantt
