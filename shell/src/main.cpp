// Lumora Gantt: the program the user starts. It registers the shell's parts with the
// web-view host and runs it; the host then owns the process until the window closes.

#include <cstdio>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/identity.h"
#include "app/log_plugin.h"
#include "app/pdf_export.h"
#include "app/sidecar_state.h"
#include "app/supervisor.h"
#include "embedded/interface_and_icons.h"
#include "platform/folders.h"
#include "platform/host.h"

namespace {

using namespace lumora;

// The identifier set here also names the per-user data and log folders, because App joins it to
// their base paths. The interface files and icons go in as spans, so no file data is copied.
platform::AppContext app_context() {
    return {
        .identity = {std::string(shell::kProductName), std::string(shell::kVersion),
                     std::string(shell::kIdentifier)},
        .window = {.label = "main",
                   .title = "澜序智能 · 项目管理甘特图 Pro",
                   .width = 1400,
                   .height = 900,
                   .min_width = 1024,
                   .min_height = 680},
        .interface_files = embedded::interface_files(),
        .icons = embedded::icon_files(),
    };
}

// The cleanup has to come before exit(), which does not return and runs no destructors. state()
// throws if no SidecarState is managed, so main() must register one.
void on_window_event(platform::App& app, const platform::WindowEvent& event) {
    if (event.kind != platform::WindowEventKind::CloseRequested) return;
    shell::close_cleanup(app.state<shell::SidecarState>());
    app.exit(0);
}

}  // namespace

int main() {
    const platform::AppContext context = app_context();
    platform::HostBuilder builder(context.identity);
    // run() initialises the plugins after this whole chain, so they can already find the managed
    // states. States are keyed by type: managing a second one of the same type replaces the first.
    builder.plugin(std::make_unique<shell::LogPlugin>())
        .manage(std::make_shared<shell::SidecarState>())
        .manage(std::make_shared<shell::PdfExports>(platform::downloads_dir))
        .commands(shell::shell_commands())
        .setup(shell::run_startup_sequence)
        .on_window_event(on_window_event);

    // A text comes back when a plugin threw or the host could not run.
    const std::string error = builder.run(context);
    if (!error.empty()) {
        std::fprintf(stderr, "lumora-gantt: 无法启动: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
