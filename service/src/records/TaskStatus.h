#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gantt {

// The four stored task statuses, each with the label users see.

bool is_task_status(std::string_view value);

// The label for a stored status; an unknown value is shown as itself.
std::string status_label(std::string_view status);

// A stored status from either its label or the stored value itself.
std::optional<std::string> status_from_text(std::string_view text);

}  // namespace gantt
