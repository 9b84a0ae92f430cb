#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gantt {

// Who may talk to the service. Requests must name the loopback host with the
// service's port (this defeats DNS rebinding); browsers may call it only from
// the desktop shell's own origin and from origins allowed on the command line.
class AccessPolicy {
public:
    static constexpr std::string_view kShellOrigin = "app://localhost";

    explicit AccessPolicy(std::vector<std::string> extra_origins, int port = 0);

    void set_port(int port) { port_ = port; }
    int port() const { return port_; }

    bool host_allowed(std::string_view host) const;
    bool origin_allowed(std::string_view origin) const;

private:
    std::vector<std::string> origins_;
    int port_;
};

}  // namespace gantt
