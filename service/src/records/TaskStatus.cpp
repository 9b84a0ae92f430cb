/*
 * Maps stored task statuses to their labels and back by scanning one small table, so a status
 * added there is known to all three lookups at once. Matching is exact, byte for byte.
 */
#include "records/TaskStatus.h"

#include <array>
#include <utility>

namespace gantt {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kStatuses{{
    {"not_started", "待启动"},
    {"in_progress", "推进中"},
    {"completed", "已闭环"},
    {"delayed", "已逾期"},
}};

}  // namespace

bool is_task_status(std::string_view value) {
    for (const auto& status : kStatuses) {
        if (status.first == value) return true;
    }
    return false;
}

std::string status_label(std::string_view status) {
    for (const auto& [value, label] : kStatuses) {
        if (value == status) return std::string(label);
    }
    return std::string(status);
}

// Text that is neither yields nothing, whereas status_label passes it through.
std::optional<std::string> status_from_text(std::string_view text) {
    for (const auto& [value, label] : kStatuses) {
        if (text == value || text == label) return std::string(value);
    }
    return std::nullopt;
}

}  // namespace gantt
