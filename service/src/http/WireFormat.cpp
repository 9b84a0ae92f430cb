#include "http/WireFormat.h"

namespace gantt {

namespace {

using nlohmann::json;

json optional_json(const std::optional<std::string>& value) {
    return value ? json(*value) : json(nullptr);
}

json optional_json(const std::optional<std::int64_t>& value) {
    return value ? json(*value) : json(nullptr);
}

// JSON text of a string. Stored text is valid UTF-8 (bodies are parsed as
// JSON), so only quotes, backslashes and control characters need escapes.
void append_string(std::string& out, const std::string& value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : value) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xf];
                    out += kHex[c & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void append_optional(std::string& out, const std::optional<std::string>& value) {
    if (value) {
        append_string(out, *value);
    } else {
        out += "null";
    }
}

void append_task(std::string& out, const Task& task) {
    out += "{\"id\":";
    out += std::to_string(task.id);
    out += ",\"project_id\":";
    out += std::to_string(task.project_id);
    out += ",\"name\":";
    append_string(out, task.name);
    out += ",\"start_date\":\"";
    out += task.start_date;  // stored only after validation as YYYY-MM-DD
    out += "\",\"end_date\":\"";
    out += task.end_date;
    out += "\",\"progress\":";
    out += std::to_string(task.progress);
    out += ",\"status\":\"";
    out += task.status;
    out += "\",\"notes\":";
    append_optional(out, task.notes);
    out += ",\"is_milestone\":";
    out += task.is_milestone ? "true" : "false";
    out += ",\"assignee_id\":";
    out += task.assignee_id ? std::to_string(*task.assignee_id) : "null";
    out += ",\"assignee_name\":";
    append_optional(out, task.assignee_name);
    out += ",\"color\":";
    append_optional(out, task.color);
    out += ",\"dependencies\":[";
    for (std::size_t i = 0; i < task.dependencies.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(task.dependencies[i]);
    }
    out += "]}";
}

}  // namespace

json to_wire(const Task& task) {
    return json{{"id", task.id},
                {"project_id", task.project_id},
                {"name", task.name},
                {"start_date", task.start_date},
                {"end_date", task.end_date},
                {"progress", task.progress},
                {"status", task.status},
                {"notes", optional_json(task.notes)},
                {"is_milestone", task.is_milestone},
                {"assignee_id", optional_json(task.assignee_id)},
                {"assignee_name", optional_json(task.assignee_name)},
                {"color", optional_json(task.color)},
                {"dependencies", task.dependencies}};
}

json to_wire(const Project& project) {
    return json{{"id", project.id},
                {"name", project.name},
                {"description", optional_json(project.description)},
                {"color", project.color},
                {"task_count", project.task_count},
                {"created_at", project.created_at}};
}

json to_wire(const Resource& resource) {
    return json{{"id", resource.id}, {"name", resource.name}, {"role", resource.role}};
}

json to_wire(const User& user) {
    return json{{"id", user.id}, {"username", user.username}};
}

json to_wire(const TaskSummary& summary) {
    return json{{"total", summary.total},
                {"completed", summary.completed},
                {"in_progress", summary.in_progress},
                {"avg_progress", summary.avg_progress}};
}

std::string tasks_to_wire_text(const std::vector<Task>& tasks) {
    std::string out;
    out.reserve(64 + tasks.size() * 320);
    out += '[';
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (i > 0) out += ',';
        append_task(out, tasks[i]);
    }
    out += ']';
    return out;
}

std::string baselines_to_wire_text(const std::vector<Baseline>& baselines) {
    std::string out = "[";
    for (std::size_t i = 0; i < baselines.size(); ++i) {
        const Baseline& baseline = baselines[i];
        if (i > 0) out += ',';
        out += "{\"id\":" + std::to_string(baseline.id) + ",\"name\":";
        append_string(out, baseline.name);
        out += ",\"created_at\":";
        append_string(out, baseline.created_at);
        out += ",\"snapshot\":";
        out += baseline.snapshot_json;
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace gantt
