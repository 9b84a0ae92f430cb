#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace gantt {

// How long a connection may take over each part of its work.
struct ConnectionLimits {
    // From a request's first byte to the end of its headers.
    std::chrono::milliseconds header_time{10'000};
    // Longest silence while a body is being read, and while an answer is being sent.
    std::chrono::milliseconds read_time{5'000};
    std::chrono::milliseconds write_time{5'000};
    // Longest wait for the next request on a kept-alive connection.
    std::chrono::milliseconds idle_time{5'000};
    std::size_t requests_per_connection = 1000;
    // After a refusal that left a body unsent, the rest is read and discarded
    // so the client can still read the answer: until the client pauses this
    // long, and no longer than five times this in all.
    std::chrono::milliseconds linger_time{2'000};
};

// One accepted socket as the HTTP library reads and writes it, with a time
// limit on every wait. It knows where a request's headers end and how much of
// the body announced in them was read.
class ConnectionStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `serving` answers false once the server stops: every wait then ends early.
    ConnectionStream(socket_t socket, const ConnectionLimits& limits, std::function<bool()> serving)
        : socket_(socket), limits_(limits), serving_(std::move(serving)) {}

    // Waits up to `wait` for the next request's first byte; false when none came.
    bool next_request_arrives(std::chrono::milliseconds wait);
    // The headers of the current request are in; the body, if any, follows.
    void headers_read(const httplib::Request& request);
    // The request announced a body that was not read to its end (or one whose
    // end cannot be known): the connection cannot carry another request.
    bool body_left_unread() const;
    // Stops sending, reads and discards what the client still sends for a
    // short while, and closes. Without this, closing a socket with unread
    // input resets the connection and the client may never see the answer.
    void linger_and_close();
    void close();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* data, size_t size) override;
    ssize_t write(const char* data, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    bool wait_for(short events, Clock::time_point deadline) const;

    socket_t socket_;
    const ConnectionLimits& limits_;
    std::function<bool()> serving_;
    std::array<char, 4096> buffer_{};
    std::size_t buffered_from_ = 0;
    std::size_t buffered_to_ = 0;
    bool in_headers_ = false;
    Clock::time_point headers_deadline_{};
    std::optional<std::uint64_t> body_announced_;  // nothing: its end is unknown
    std::uint64_t body_read_ = 0;
};

}  // namespace gantt
