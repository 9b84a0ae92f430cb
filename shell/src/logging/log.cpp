/*
 * Connects spdlog to the capped file and standard output. A record goes from a target's logger to
 * the shared sinks, where it is rendered to one line and written under the sink's mutex. The
 * facility holds the current sinks and level: new loggers copy them, and starting the facility
 * pushes them into loggers that already exist. Both happen under the facility's lock, so a logger
 * created meanwhile cannot miss the new sinks.
 */
#include "logging/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "logging/capped_log_file.h"

namespace lumora::logging {
namespace {

Level to_level(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
            return Level::Trace;
        case spdlog::level::debug:
            return Level::Debug;
        case spdlog::level::info:
            return Level::Info;
        case spdlog::level::warn:
            return Level::Warn;
        // Critical has no level of its own here and is shown as an error.
        default:
            return Level::Error;
    }
}

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
        case Level::Error:
            return spdlog::level::err;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Info:
            return spdlog::level::info;
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Trace:
            return spdlog::level::trace;
    }
    return spdlog::level::info;
}

std::string render(const spdlog::details::log_msg& msg) {
    return format_log_line(
        msg.time, std::string_view(msg.logger_name.data(), msg.logger_name.size()),
        to_level(msg.level), std::string_view(msg.payload.data(), msg.payload.size()));
}

// Every logger shares these sinks; each sink's own mutex serialises writers of all targets.
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit FileSink(std::unique_ptr<CappedLogFile> file) : file_(std::move(file)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override { file_->write(render(msg)); }
    // Nothing to do: the file hands each line straight to the system and keeps no buffer.
    void flush_() override {}

private:
    std::unique_ptr<CappedLogFile> file_;
};

class StdoutSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const std::string line = render(msg);
        std::fwrite(line.data(), 1, line.size(), stdout);
        // Flushed per line, so output is visible at once even when stdout is a pipe.
        std::fflush(stdout);
    }
    void flush_() override { std::fflush(stdout); }
};

struct Facility {
    std::mutex lock;
    std::vector<spdlog::sink_ptr> sinks;
    spdlog::level::level_enum level = spdlog::level::debug;
};

// Built on first use, so loggers can be requested before the facility is started.
Facility& facility() {
    static Facility instance;
    return instance;
}

}  // namespace

void start(const Config& config) {
    // Opened before anything shared changes: if this throws, the existing sinks and level stay as
    // they were.
    auto file = std::make_unique<CappedLogFile>(config.file, config.file_cap);
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<FileSink>(std::move(file)));
    // A count of 0 leaves only the file; 2 prints each line twice.
    for (int i = 0; i < config.stdout_copies; ++i) sinks.push_back(std::make_shared<StdoutSink>());

    Facility& f = facility();
    std::lock_guard guard(f.lock);
    f.sinks = std::move(sinks);
    f.level = to_spdlog(config.most_verbose);
    // Loggers handed out earlier have no sinks yet; this makes pointers already held by callers
    // start writing.
    spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& logger) {
        logger->sinks() = f.sinks;
        logger->set_level(f.level);
    });
}

std::shared_ptr<spdlog::logger> get(std::string_view target) {
    Facility& f = facility();
    std::lock_guard guard(f.lock);
    const std::string name(target);
    // Lookup and registration share one lock, because registering a name twice makes spdlog throw.
    if (auto existing = spdlog::get(name)) return existing;
    auto logger = std::make_shared<spdlog::logger>(name, f.sinks.begin(), f.sinks.end());
    logger->set_level(f.level);
    logger->flush_on(spdlog::level::trace);
    spdlog::register_logger(logger);
    return logger;
}

// The message is passed as an argument, not as the format, so braces in it are printed as they
// are.
void write(std::string_view target, Level level, std::string_view message) {
    get(target)->log(to_spdlog(level), "{}", message);
}

void flush() {
    spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
}

}  // namespace lumora::logging
