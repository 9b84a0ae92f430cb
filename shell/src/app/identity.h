/*
 * Holds the names, versions and port that identify the shell and its sidecar, as compile-time
 * constants.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace lumora::shell {

// Also names the log file, so a change here starts a new one.
inline constexpr std::string_view kProductName = "LumoraGantt";
inline constexpr std::string_view kVersion = "3.3.0";
inline constexpr std::string_view kIdentifier = "com.lumora.gantt";
inline constexpr std::string_view kLogTarget = "app_lib";

inline constexpr std::uint16_t kSidecarPort = 8010;
inline constexpr std::string_view kSidecarVersion = "3.0.0";

#if defined(__linux__)
// The predefined macros describe the target of the build, not the machine it runs on: an x86_64
// build under emulation still reports x86_64.
inline constexpr std::string_view kBuildOs = "linux";
#elif defined(_WIN32)
inline constexpr std::string_view kBuildOs = "windows";
#else
inline constexpr std::string_view kBuildOs = "unknown";
#endif

#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view kBuildArch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view kBuildArch = "aarch64";
#else
inline constexpr std::string_view kBuildArch = "unknown";
#endif

}  // namespace lumora::shell
