/*
 * Turns clock moments into UTC text or whole epoch seconds; fractions of a second do not appear in
 * either.
 */
#include "util/Time.h"

#include <ctime>

namespace gantt {

std::string iso8601_utc(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm parts{};
    // Fills the local struct, where gmtime would share a static one between threads.
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::int64_t unix_seconds(std::chrono::system_clock::time_point moment) {
    return std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
}

}  // namespace gantt
