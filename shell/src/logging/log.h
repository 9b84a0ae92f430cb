#pragma once

// The process's one logging facility. Every writer (the shell, the web-view host,
// GLib and WebKit) goes through it, so one level filter and one file serve them all.

#include <spdlog/logger.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "logging/log_line.h"

namespace lumora::logging {

struct Config {
    std::filesystem::path file;  // created with its folder when missing
    std::uintmax_t file_cap = 40000;
    int stdout_copies = 1;  // each copy receives every line
    Level most_verbose = Level::Debug;
};

// Opens the file and installs the outputs. Throws std::system_error when the folder
// or the file cannot be created; the facility then stays without outputs.
void start(const Config& config);

// The logger of one target, created on first use; records before start() are dropped.
std::shared_ptr<spdlog::logger> get(std::string_view target);

void write(std::string_view target, Level level, std::string_view message);

void flush();

}  // namespace lumora::logging
