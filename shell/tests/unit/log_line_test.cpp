/*
 * Pins the exact text of a log line: UTC date, time, name, level and message, ended by a newline.
 */
#include "logging/log_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace lumora::logging {
namespace {

std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int h, int min, int s) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s};
}

TEST(LogLine, FormatsInUtcWhateverTheLocalZone) {
    // Local time there is already the next year.
    ::setenv("TZ", "Pacific/Kiritimati", 1);
    ::tzset();
    // Kiritimati is 14 hours ahead of UTC, so local time would print 2026-01-01 and 13:59:59. The
    // 999 milliseconds are dropped, not rounded up into the next second.
    EXPECT_EQ(format_log_line(utc(2025, 12, 31, 23, 59, 59) + std::chrono::milliseconds(999),
                              "app_lib", Level::Info, "Sidecar 已就绪"),
              "[2025-12-31][23:59:59][app_lib][INFO] Sidecar 已就绪\n");
    ::unsetenv("TZ");
    ::tzset();
}

TEST(LogLine, NamesEveryLevel) {
    const auto t = utc(2026, 3, 1, 8, 5, 2);
    EXPECT_EQ(format_log_line(t, "app_lib", Level::Error, "Sidecar 超时"),
              "[2026-03-01][08:05:02][app_lib][ERROR] Sidecar 超时\n");
    EXPECT_EQ(format_log_line(t, "GLib-GIO", Level::Warn, "w"),
              "[2026-03-01][08:05:02][GLib-GIO][WARN] w\n");
    // An empty message still leaves the space after the level.
    EXPECT_EQ(format_log_line(t, "lumora_host", Level::Debug, ""),
              "[2026-03-01][08:05:02][lumora_host][DEBUG] \n");
}

}  // namespace
}  // namespace lumora::logging
