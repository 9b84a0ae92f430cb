#pragma once

#include <httplib.h>

#include <cstddef>

#include "http/ConnectionStream.h"

namespace gantt {

// The HTTP library's server with its own handling of each connection: every
// wait has a limit (ConnectionLimits), connections run on a WorkerPool that
// grows with them, and a request whose body was left unread (a refusal, an
// over-long body) ends its connection: the answer says "Connection: close",
// and the rest of the body is discarded briefly so the client still reads it.
class HttpServer : public httplib::Server {
public:
    struct Options {
        ConnectionLimits limits{};
        std::size_t min_workers = 4;
        std::size_t max_workers = 256;
    };

    explicit HttpServer(Options options);

    const ConnectionLimits& limits() const { return options_.limits; }

private:
    // Replaces the library's loop over one connection's requests.
    bool process_and_close_socket(socket_t socket) override;
    bool serving() const { return svr_sock_ != INVALID_SOCKET; }

    Options options_;
};

}  // namespace gantt
