/*
 * Compares a request's host with the loopback names and the current port, and its origin with a
 * list to which the constructor adds the shell's own.
 */
#include "http/AccessPolicy.h"

#include <algorithm>
#include <cctype>

namespace gantt {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

AccessPolicy::AccessPolicy(std::vector<std::string> extra_origins, int port)
    : origins_(std::move(extra_origins)), port_(port) {
    origins_.emplace_back(kShellOrigin);
}

// The port is required and compared as text: "LOCALHOST:8080" passes when port_ is 8080, while
// "localhost" and "localhost:08080" do not. Splitting at the last colon leaves "[::1]" as a name,
// which is refused.
bool AccessPolicy::host_allowed(std::string_view host) const {
    const auto colon = host.rfind(':');
    if (colon == std::string_view::npos) return false;
    const auto name = host.substr(0, colon);
    const auto port = host.substr(colon + 1);
    if (port != std::to_string(port_)) return false;
    return name == "127.0.0.1" || equals_ignoring_case(name, "localhost");
}

bool AccessPolicy::origin_allowed(std::string_view origin) const {
    return std::any_of(origins_.begin(), origins_.end(),
                       [&](const std::string& allowed) { return allowed == origin; });
}

}  // namespace gantt
