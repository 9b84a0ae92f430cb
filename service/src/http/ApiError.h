#pragma once

#include <stdexcept>
#include <string>

namespace gantt {

// A failure that the client is told about: an HTTP status and a Chinese
// message. The router turns it into {"detail": "..."} in one place.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& detail) : std::runtime_error(detail), status_(status) {}

    int status() const noexcept { return status_; }
    const char* detail() const noexcept { return what(); }
    // JSON text the answer carries beside the detail as "current", or empty.
    const std::string& current() const noexcept { return current_; }

    static ApiError bad_request(const std::string& detail) { return {400, detail}; }
    static ApiError unauthorized(const std::string& detail) { return {401, detail}; }
    static ApiError not_found(const std::string& detail) { return {404, detail}; }
    static ApiError too_large(const std::string& detail) { return {413, detail}; }
    // A write based on a state that is no longer there; `current_json` (JSON
    // text, may be empty) is the record as it stands now.
    static ApiError conflict(const std::string& detail, std::string current_json = {}) {
        ApiError error(409, detail);
        error.current_ = std::move(current_json);
        return error;
    }

private:
    int status_;
    std::string current_;
};

}  // namespace gantt
