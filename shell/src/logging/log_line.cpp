/*
 * Builds the text of one log line, ending in a newline: UTC date and time, target, level and
 * message.
 */
#include "logging/log_line.h"

#include <cstdio>
#include <ctime>

namespace lumora::logging {

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error:
            return "ERROR";
        case Level::Warn:
            return "WARN";
        case Level::Info:
            return "INFO";
        case Level::Debug:
            return "DEBUG";
        case Level::Trace:
            return "TRACE";
    }
    return "INFO";
}

std::string format_log_line(std::chrono::system_clock::time_point time, std::string_view target,
                            Level level, std::string_view message) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // Fills a local struct, so sinks rendering at the same time share no static buffer.
    gmtime_r(&seconds, &utc);
    char stamp[64];
    // The year counts from 1900 and the month from 0, so month 2 prints as 03.
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string line;
    // Room for the 22-character stamp, 6 separators and a four-letter level; a longer level just
    // lets the string grow.
    line.reserve(32 + target.size() + message.size());
    line.append(stamp).append("[").append(target).append("][").append(level_name(level));
    line.append("] ").append(message).append("\n");
    return line;
}

}  // namespace lumora::logging
