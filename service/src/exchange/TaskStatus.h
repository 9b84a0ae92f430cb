#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gantt::exchange {

// The label users see for a stored status; an unknown value is shown as itself.
std::string status_label(std::string_view status);

// A stored status from either its label or the stored value itself.
std::optional<std::string> status_from_text(std::string_view text);

}  // namespace gantt::exchange
