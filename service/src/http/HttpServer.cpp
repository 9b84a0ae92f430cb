/*
 * Runs each connection through a loop over its requests, with the library's own parsing and
 * routing called in between. The constructor passes limits, a worker pool and an answer hook to
 * the library. While process_request runs, current_connection lets that hook ask the stream
 * whether a body was left unread; the loop asks the same afterwards and then lingers or closes.
 */
#include "http/HttpServer.h"

#include "http/WorkerPool.h"

namespace gantt {

namespace {

// The connection whose request this thread is answering, for the hook that
// finishes the answer's headers.
thread_local const ConnectionStream* current_connection = nullptr;

}  // namespace

HttpServer::HttpServer(Options options) : options_(options) {
    new_task_queue = [min = options_.min_workers, max = options_.max_workers] {
        return new WorkerPool(min, max);
    };
    const auto& limits = options_.limits;
    set_keep_alive_max_count(limits.requests_per_connection);
    // The setter counts whole seconds, so round up: 300 ms becomes 1, not 0.
    set_keep_alive_timeout(std::chrono::ceil<std::chrono::seconds>(limits.idle_time).count());
    set_read_timeout(limits.read_time);
    set_write_timeout(limits.write_time);
    // Runs as the answer's headers are written, after any handler.
    set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        if (current_connection && current_connection->body_left_unread()) {
            // Headers are a multimap and set_header adds to it, so the old values must go first.
            response.headers.erase("Keep-Alive");
            response.headers.erase("Connection");
            response.set_header("Connection", "close");
        }
    });
}

bool HttpServer::process_and_close_socket(socket_t socket) {
    const auto& limits = options_.limits;
    ConnectionStream stream(socket, limits, [this] { return serving(); });
    bool linger = false;
    bool ok = true;
    for (std::size_t served = 0; served < limits.requests_per_connection && serving(); ++served) {
        if (!stream.next_request_arrives(limits.idle_time)) break;

        const bool last = served + 1 == limits.requests_per_connection;
        bool closed_by_client = false;
        current_connection = &stream;
        ok = process_request(stream, last, closed_by_client, [&stream](httplib::Request& request) {
            stream.headers_read(request);
        });
        // The stream dies with this call while the thread lives on, so the pointer must not
        // outlast the request.
        current_connection = nullptr;
        if (stream.body_left_unread()) {
            linger = ok;  // an answer went out: let the client read it
            break;
        }
        if (!ok || closed_by_client) break;
    }
    if (linger) {
        stream.linger_and_close();
    } else {
        stream.close();
    }
    return ok;
}

}  // namespace gantt
