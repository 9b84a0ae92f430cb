#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lumora::logging {

// Most severe first; records at Trace are never written.
enum class Level { Error, Warn, Info, Debug, Trace };

std::string_view level_name(Level level);

// "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message\n", the time in UTC.
std::string format_log_line(std::chrono::system_clock::time_point time, std::string_view target,
                            Level level, std::string_view message);

}  // namespace lumora::logging
