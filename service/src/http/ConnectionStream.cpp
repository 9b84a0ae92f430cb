/*
 * Carries HTTP requests and answers over one socket, with a time limit on the waits. For each
 * request, next_request_arrives must come first to start the header deadline and clear the counts,
 * and headers_read must follow the headers, so that read switches to body timing and counting.
 * Small reads go through a buffer that may already hold the start of the next request. At the end,
 * body_left_unread tells whether request bytes may still be coming, and linger_and_close ends the
 * connection gently.
 */
#include "http/ConnectionStream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace gantt {

namespace {

std::string address_text(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

}  // namespace

// True means that poll reported something, which may also be an error or hang-up; the recv or send
// that follows brings it to light. With 250 ms left it polls for about 100, 100 and 50 ms, asking
// serving_ before each step. Rounding up keeps a last fraction of a millisecond from counting as
// expired.
bool ConnectionStream::wait_for(short events, Clock::time_point deadline) const {
    // In short steps, so that a stopping server does not wait for slow clients.
    constexpr long long kStep = 100;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !serving_()) return false;
        pollfd entry{socket_, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, kStep)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool ConnectionStream::next_request_arrives(std::chrono::milliseconds wait) {
    // Bytes left in the buffer already belong to the next request, and poll would not report them,
    // so they must be checked first.
    if (buffered_from_ == buffered_to_ && !wait_for(POLLIN, Clock::now() + wait)) return false;
    in_headers_ = true;
    headers_deadline_ = Clock::now() + limits_.header_time;
    body_announced_ = 0;
    body_read_ = 0;
    return true;
}

// Works out how much body to expect. Neither header means none, and an empty body_announced_ means
// the length is unknown. That is the case for a transfer encoding, and for a Content-Length that
// is repeated, too large or not entirely digits, such as "12abc".
void ConnectionStream::headers_read(const httplib::Request& request) {
    in_headers_ = false;
    body_read_ = 0;
    body_announced_ = 0;
    if (request.has_header("Transfer-Encoding")) {
        body_announced_.reset();
    } else if (request.has_header("Content-Length")) {
        const auto text = request.get_header_value("Content-Length");
        std::uint64_t length = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
        if (error == std::errc{} && end == text.data() + text.size() &&
            request.get_header_value_count("Content-Length") == 1) {
            body_announced_ = length;
        } else {
            body_announced_.reset();
        }
    }
}

// An unknown length counts as unread even if the body was in fact read to its end. With 100 bytes
// announced and 60 read, the answer is true.
bool ConnectionStream::body_left_unread() const {
    if (in_headers_) return true;  // the headers themselves were cut short
    return !body_announced_ || body_read_ < *body_announced_;
}

bool ConnectionStream::is_readable() const {
    return buffered_from_ < buffered_to_ || wait_for(POLLIN, Clock::now() + limits_.read_time);
}

bool ConnectionStream::is_writable() const {
    return wait_for(POLLOUT, Clock::now() + limits_.write_time);
}

ssize_t ConnectionStream::read(char* data, size_t size) {
    if (size == 0) return 0;
    ssize_t count = 0;
    if (buffered_from_ < buffered_to_) {
        count = static_cast<ssize_t>(std::min(size, buffered_to_ - buffered_from_));
        std::memcpy(data, buffer_.data() + buffered_from_, static_cast<size_t>(count));
        buffered_from_ += static_cast<size_t>(count);
    } else {
        // Headers have one deadline in all, so trickling them in byte by byte
        // cannot hold a worker; a body only has to keep coming.
        const auto deadline = in_headers_ ? headers_deadline_ : Clock::now() + limits_.read_time;
        if (!wait_for(POLLIN, deadline)) return -1;
        // A small read fetches as much as the buffer holds and keeps the rest: asked for 1 byte
        // with 500 received, it returns 1 and leaves 499 for later calls. A request at least as
        // large as the buffer goes straight to the caller's memory.
        if (size < buffer_.size()) {
            const ssize_t received = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
            if (received <= 0) return received;
            count = std::min(static_cast<ssize_t>(size), received);
            std::memcpy(data, buffer_.data(), static_cast<size_t>(count));
            buffered_from_ = static_cast<size_t>(count);
            buffered_to_ = static_cast<size_t>(received);
        } else {
            count = ::recv(socket_, data, size, 0);
            if (count <= 0) return count;
        }
    }
    // Counted when handed out, not when received, so body bytes that arrived together with the
    // headers are included.
    if (!in_headers_) body_read_ += static_cast<std::uint64_t>(count);
    return count;
}

// Sends everything or returns -1, even if a part has gone out. The time limit starts anew for each
// piece. MSG_NOSIGNAL makes a closed peer show up as an error here instead of a signal that could
// end the process.
ssize_t ConnectionStream::write(const char* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        if (!wait_for(POLLOUT, Clock::now() + limits_.write_time)) return -1;
        const ssize_t count = ::send(socket_, data + sent, size - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return -1;
        sent += static_cast<size_t>(count);
    }
    return static_cast<ssize_t>(size);
}

// When the address cannot be had, ip and port keep the caller's values.
void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        ip = address_text(address, port);
    }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        ip = address_text(address, port);
    }
}

// Closing a socket with unread input can make TCP reset the connection, and the client might then
// lose the answer. So only the sending side is shut first, and input is read and thrown away until
// the client closes or falls silent. With a linger_time of 1 s, this ends after about 5 s at the
// latest.
void ConnectionStream::linger_and_close() {
    if (socket_ == INVALID_SOCKET) return;
    ::shutdown(socket_, SHUT_WR);
    // Until the client stops sending for a moment, within a bound in all.
    const auto end = Clock::now() + 5 * limits_.linger_time;
    while (wait_for(POLLIN, std::min(end, Clock::now() + limits_.linger_time))) {
        char discard[16384];
        const ssize_t received = ::recv(socket_, discard, sizeof discard, 0);
        if (received == 0 || (received < 0 && errno != EINTR)) break;
    }
    close();
}

void ConnectionStream::close() {
    if (socket_ == INVALID_SOCKET) return;
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    // Makes a second call do nothing; the system may by then have given the same number to another
    // connection.
    socket_ = INVALID_SOCKET;
}

}  // namespace gantt
