#pragma once

// The web-view application host: one native window with an embedded web view that
// shows the embedded interface under an origin of the application's own, a UI event
// loop, plugins, shared state, named commands the page may call, a one-time startup
// hook and window events. The shell registers what it needs with a HostBuilder and
// runs it; each platform supplies run_host() in a backend file of its own.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/embedded_file.h"

namespace lumora::platform {

struct AppIdentity {
    std::string product_name;  // "LumoraGantt"
    std::string version;       // "3.3.0"
    std::string identifier;    // "com.lumora.gantt"
};

struct WindowConfig {
    std::string label;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};

struct AppContext {
    AppIdentity identity;
    WindowConfig window;
    std::span<const EmbeddedFile> interface_files;  // served under the app's own origin
    std::span<const EmbeddedFile> icons;            // PNG files of the window icon
};

// What hooks, commands and plugins see of the running application.
class App {
public:
    explicit App(AppIdentity identity) : identity_(std::move(identity)) {}

    const AppIdentity& identity() const { return identity_; }

    template <class T>
    T& state() const {
        return *static_cast<T*>(states_.at(std::type_index(typeid(T))).get());
    }
    // The state of that type, or null where none is managed.
    template <class T>
    T* find_state() const {
        const auto found = states_.find(std::type_index(typeid(T)));
        return found == states_.end() ? nullptr : static_cast<T*>(found->second.get());
    }
    template <class T>
    void manage(std::shared_ptr<T> value) {
        states_[std::type_index(typeid(T))] = std::move(value);
    }

    // The folder of the executable.
    std::optional<std::filesystem::path> resource_dir() const;
    // The roaming data folder joined with the identifier.
    std::optional<std::filesystem::path> app_data_dir() const;
    // The local data folder joined with the identifier and "logs".
    std::optional<std::filesystem::path> app_log_dir() const;
    // The local data folder joined with the identifier.
    std::optional<std::filesystem::path> app_local_data_dir() const;

    // Ends the process at once, after the log has been written out and the host has
    // ended what it started itself.
    [[noreturn]] void exit(int code) const;
    void set_exit_hook(std::function<void()> hook) { exit_hook_ = std::move(hook); }

private:
    AppIdentity identity_;
    std::function<void()> exit_hook_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Runs before any window exists; throwing ends the start-up with that error.
    virtual void initialize(App& app) = 0;
};

enum class WindowEventKind { CloseRequested, Other };

struct WindowEvent {
    std::string_view window_label;
    WindowEventKind kind;
};

// What a command answers the page: a JSON value, or an error text that rejects the
// page's promise.
struct CommandResult {
    std::optional<nlohmann::ordered_json> value;
    std::string error;

    static CommandResult ok(nlohmann::ordered_json value) { return {std::move(value), {}}; }
    static CommandResult failed(std::string error) { return {std::nullopt, std::move(error)}; }
};

// Answers a call once, now or later on the UI thread.
using Respond = std::function<void(CommandResult)>;

// A command reads the call's arguments (null when the page gave none) and answers
// through `respond`, exactly once; what it throws before answering becomes the error.
// A name not in the table is rejected by the host.
using Command = std::function<void(App&, const nlohmann::json& args, Respond respond)>;
using CommandTable = std::map<std::string, Command, std::less<>>;

// A command without arguments that answers at once; arguments given are refused.
inline Command immediate(std::function<nlohmann::ordered_json(App&)> answer) {
    return [answer = std::move(answer)](App& app, const nlohmann::json& args, Respond respond) {
        if (!args.is_null()) return respond(CommandResult::failed("此命令不接受参数"));
        respond(CommandResult::ok(answer(app)));
    };
}
using SetupHook = std::function<void(App&)>;
using WindowEventHandler = std::function<void(App&, const WindowEvent&)>;

struct Registration {
    std::vector<std::unique_ptr<Plugin>> plugins;
    CommandTable commands;
    SetupHook setup;
    WindowEventHandler on_window_event;
};

// The platform backend: creates the window, loads the start page, calls the setup hook
// once on the UI thread and dispatches events until the process ends. Answers an error
// text only when the host could not run.
std::string run_host(Registration& registration, App& app, const AppContext& context);

class HostBuilder {
public:
    explicit HostBuilder(AppIdentity identity) : app_(std::move(identity)) {}

    HostBuilder& plugin(std::unique_ptr<Plugin> plugin);
    template <class T>
    HostBuilder& manage(std::shared_ptr<T> value) {
        app_.manage(std::move(value));
        return *this;
    }
    HostBuilder& commands(CommandTable commands);
    HostBuilder& setup(SetupHook hook);
    HostBuilder& on_window_event(WindowEventHandler handler);

    // Initialises the plugins in registration order, then runs the host. Answers an
    // error text when either fails; otherwise the process ends inside the host.
    std::string run(const AppContext& context);

private:
    App app_;
    Registration registration_;
};

}  // namespace lumora::platform
