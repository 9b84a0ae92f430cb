/*
 * Collects what the shell registers and hands it to the platform backend. The setters only store
 * their argument; nothing runs before run(), which passes the builder's own members by reference,
 * so the builder must live as long as the host.
 */
#include "platform/host.h"

#include <exception>

namespace lumora::platform {

HostBuilder& HostBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    registration_.plugins.push_back(std::move(plugin));
    return *this;
}

HostBuilder& HostBuilder::commands(CommandTable commands) {
    registration_.commands = std::move(commands);
    return *this;
}

HostBuilder& HostBuilder::setup(SetupHook hook) {
    registration_.setup = std::move(hook);
    return *this;
}

HostBuilder& HostBuilder::on_window_event(WindowEventHandler handler) {
    registration_.on_window_event = std::move(handler);
    return *this;
}

std::string HostBuilder::run(const AppContext& context) {
    // The first plugin that throws stops the start-up: later ones are not initialised and no
    // window is created. The error is prefixed with the plugin's name.
    for (auto& plugin : registration_.plugins) {
        try {
            plugin->initialize(app_);
        } catch (const std::exception& e) {
            return std::string(plugin->name()) + ": " + e.what();
        }
    }
    return run_host(registration_, app_, context);
}

}  // namespace lumora::platform
