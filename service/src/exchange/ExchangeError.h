#pragma once

#include <stdexcept>
#include <string>

namespace gantt::exchange {

// The one failure type of the exchange layer: a Chinese message for the user
// and the HTTP status the service answers with.
class ExchangeError : public std::runtime_error {
public:
    explicit ExchangeError(const std::string& detail, int status = 400)
        : std::runtime_error(detail), status_(status) {}

    const char* detail() const noexcept { return what(); }
    int status() const noexcept { return status_; }

private:
    int status_;
};

}  // namespace gantt::exchange
