#pragma once

#include <string_view>

#include "platform/host.h"

namespace lumora::shell {

// Starts the process's log: "LumoraGantt.log" in the local log folder, capped at
// 40000 bytes, DEBUG and above, plus two copies on standard output.
class LogPlugin final : public platform::Plugin {
public:
    std::string_view name() const override { return "log"; }
    void initialize(platform::App& app) override;
};

}  // namespace lumora::shell
