#pragma once

#include <chrono>
#include <string>

namespace gantt {

// "YYYY-MM-DDTHH:MM:SSZ" for a moment, in UTC.
std::string iso8601_utc(std::chrono::system_clock::time_point moment);

// Seconds since the Unix epoch.
std::int64_t unix_seconds(std::chrono::system_clock::time_point moment);

}  // namespace gantt
