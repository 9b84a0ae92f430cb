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

    static ApiError bad_request(const std::string& detail) { return {400, detail}; }
    static ApiError unauthorized(const std::string& detail) { return {401, detail}; }
    static ApiError not_found(const std::string& detail) { return {404, detail}; }
    static ApiError too_large(const std::string& detail) { return {413, detail}; }

private:
    int status_;
};

}  // namespace gantt
