// The web-view host on Linux: GTK 3 with WebKitGTK.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "logging/log.h"
#include "platform/asset_resolver.h"
#include "platform/folders.h"
#include "platform/host.h"
#include "platform/linux/cairo_pdf_printer.h"

namespace lumora::platform {
namespace {

constexpr char kScheme[] = "app";
constexpr std::string_view kOrigin = "app://localhost";
constexpr char kStartUri[] = "app://localhost/";
constexpr char kCommandChannel[] = "lumora";
constexpr std::string_view kHostTarget = "lumora_host";

// The page calls commands through window.lumoraShell.invoke(name, args), which answers a
// promise of the command's JSON value. The channel itself carries JSON text: a value
// handed across WebKit's processes would lose the order of an object's keys. A call
// without arguments sends the bare name; one with arguments sends {name, args} with the
// arguments as JSON text.
constexpr char kBridgeScript[] =
    "window.lumoraShell = Object.freeze({ invoke: (name, args) => "
    "window.webkit.messageHandlers.lumora.postMessage(args === undefined ? String(name) : "
    "{ name: String(name), args: JSON.stringify(args) }).then(JSON.parse) });";

auto host_log() {
    return logging::get(kHostTarget);
}

// Whether the system has a GPU render node (/dev/dri/renderD*).
bool has_gpu_render_node() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

// Without a GPU every GL context is drawn by the CPU (llvmpipe), yet GDK would load
// the whole GL stack at start to choose its visuals and WebKit would composite through
// it: a slower start and well over 100 MB more memory than drawing straight with the
// CPU. Set before GTK starts, it also reaches WebKit's processes. A GDK_GL of the
// user's own is kept, and so is GL under remote inspection or automation
// (WEBKIT_INSPECTOR_SERVER, set by WebKitWebDriver): their screenshots are taken
// through it and never complete without.
void draw_without_gl_when_no_gpu() {
    if (g_getenv("GDK_GL") == nullptr && g_getenv("WEBKIT_INSPECTOR_SERVER") == nullptr &&
        !has_gpu_render_node()) {
        g_setenv("GDK_GL", "disable", FALSE);
    }
}

// GLib, GTK and WebKit messages go into the process's log under their own domain.
GLogWriterOutput write_glib_record(GLogLevelFlags flags, const GLogField* fields, gsize count,
                                   gpointer) {
    std::string_view domain = "glib";
    std::string message;
    for (gsize i = 0; i < count; ++i) {
        const std::string_view key = fields[i].key;
        const auto* text = static_cast<const char*>(fields[i].value);
        if (text == nullptr) continue;
        const std::string value =
            fields[i].length < 0 ? std::string(text)
                                 : std::string(text, static_cast<std::size_t>(fields[i].length));
        if (key == "GLIB_DOMAIN") domain = std::string_view(text, value.size());
        if (key == "MESSAGE") message = value;
    }
    logging::Level level = logging::Level::Debug;
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) {
        level = logging::Level::Error;
    } else if (flags & G_LOG_LEVEL_WARNING) {
        level = logging::Level::Warn;
    } else if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) {
        level = logging::Level::Info;
    }
    logging::write(domain, level, message);
    return G_LOG_WRITER_HANDLED;
}

GdkPixbuf* load_pixbuf(const EmbeddedFile& file) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(file.data.data()),
                                file.data.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

class GtkHost {
public:
    GtkHost(Registration& registration, App& app, const AppContext& context)
        : registration_(registration),
          app_(app),
          context_(context),
          assets_(context.interface_files) {}

    std::string run();

private:
    WebKitWebContext* create_web_context();
    WebKitWebView* create_view(bool controlled_by_automation);
    void create_window();
    void request_close();
    void serve(WebKitURISchemeRequest* request);
    void answer_command(JSCValue* message, WebKitScriptMessageReply* reply);
    WebKitWebView* view_for_automation();
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self);

    Registration& registration_;
    App& app_;
    const AppContext& context_;
    AssetResolver assets_;
    WebKitWebContext* web_context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool painted_ = false;
};

WebKitWebContext* GtkHost::create_web_context() {
    // A persistent store in the local data folder keeps local storage across runs.
    const auto local = app_.app_local_data_dir().value_or(".") / "webview";
    const auto cache = cache_dir().value_or(local) / app_.identity().identifier / "webview";
    WebKitWebsiteDataManager* store = webkit_website_data_manager_new(
        "base-data-directory", local.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(store);
    g_object_unref(store);

    webkit_web_context_register_uri_scheme(
        web_context, kScheme,
        [](WebKitURISchemeRequest* request, gpointer self) {
            static_cast<GtkHost*>(self)->serve(request);
        },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    // Only takes effect when WebKit's remote-automation server was asked for at start
    // (WebKitWebDriver does so); the session then drives a view of its own.
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    return web_context;
}

WebKitWebView* GtkHost::create_view(bool controlled_by_automation) {
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                     content_, "is-controlled-by-automation", controlled_by_automation, nullptr));
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                         static_cast<GtkHost*>(self)->request_close();
                     }),
                     this);
    return view;
}

void GtkHost::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self) {
    const AppIdentity& identity = static_cast<GtkHost*>(self)->app_.identity();
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, identity.product_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);

    WebKitWebView* (*create)(WebKitAutomationSession*, gpointer) = [](WebKitAutomationSession*,
                                                                      gpointer host) {
        return static_cast<GtkHost*>(host)->view_for_automation();
    };
    g_signal_connect(session, "create-web-view", G_CALLBACK(create), self);
}

WebKitWebView* GtkHost::view_for_automation() {
    // The automation session needs a view it controls; it replaces the window's view.
    WebKitWebView* view = create_view(true);
    if (view_) gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    view_ = view;
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_window_present(GTK_WINDOW(window_));
    return view_;
}

void GtkHost::create_window() {
    const WindowConfig& config = context_.window;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), config.width, config.height);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);

    GList* icons = nullptr;
    for (const EmbeddedFile& icon : context_.icons) {
        if (GdkPixbuf* pixbuf = load_pixbuf(icon)) icons = g_list_append(icons, pixbuf);
    }
    gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);

    g_signal_connect(window_, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         static_cast<GtkHost*>(self)->request_close();
                         return TRUE;
                     }),
                     this);
    g_signal_connect_after(window_, "draw",
                           G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer self) -> gboolean {
                               auto* host = static_cast<GtkHost*>(self);
                               if (!host->painted_) {
                                   host->painted_ = true;
                                   host_log()->debug("main window painted");
                               }
                               return FALSE;
                           }),
                           this);

    view_ = create_view(false);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

void GtkHost::request_close() {
    if (registration_.on_window_event) {
        registration_.on_window_event(app_,
                                      {context_.window.label, WindowEventKind::CloseRequested});
    }
    // A handler that did not end the process lets the window close normally.
    gtk_main_quit();
}

void GtkHost::serve(WebKitURISchemeRequest* request) {
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri.starts_with(kOrigin) || (uri.size() > kOrigin.size() && uri[kOrigin.size()] != '/')) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown origin");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    const AssetResolver::Match match = assets_.resolve(path ? path : "/");
    if (!match.file) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no start page");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    if (!match.exact)
        host_log()->debug("no interface file at {}, serving {}", path, match.file->path);

    GInputStream* stream = g_memory_input_stream_new_from_data(
        match.file->data.data(), static_cast<gssize>(match.file->data.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(match.file->data.size()));
    webkit_uri_scheme_response_set_content_type(
        response, std::string(content_type_for(match.file->path)).c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// The text of a string value, or nothing.
std::optional<std::string> string_of(JSCValue* value) {
    if (!value || !jsc_value_is_string(value)) return std::nullopt;
    char* raw = jsc_value_to_string(value);
    std::string text = raw ? raw : "";
    g_free(raw);
    return text;
}

// The text of an object's own property that is a string, or nothing.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    auto text = string_of(value);
    if (value) g_object_unref(value);
    return text;
}

void GtkHost::answer_command(JSCValue* message, WebKitScriptMessageReply* reply) {
    const char* page = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    const std::string origin_prefix = std::string(kOrigin) + "/";
    if (!page || !std::string_view(page).starts_with(origin_prefix)) {
        webkit_script_message_reply_return_error_message(reply, "命令仅对应用页面开放");
        return;
    }
    std::optional<std::string> name = string_of(message);
    std::optional<std::string> args_text;
    if (!name && jsc_value_is_object(message)) {
        name = string_property(message, "name");
        args_text = string_property(message, "args");
        if (!args_text) name.reset();
    }
    if (!name) {
        webkit_script_message_reply_return_error_message(reply, "命令名必须是字符串");
        return;
    }
    const auto command = registration_.commands.find(*name);
    if (command == registration_.commands.end()) {
        webkit_script_message_reply_return_error_message(reply, ("未知命令: " + *name).c_str());
        return;
    }
    nlohmann::json args;
    if (args_text) {
        args = nlohmann::json::parse(*args_text, nullptr, false);
        if (args.is_discarded()) {
            webkit_script_message_reply_return_error_message(reply, "命令参数不是有效的 JSON");
            return;
        }
    }

    // The answer may come later: the reply is held until then, and answered once.
    JSCContext* context = jsc_value_get_context(message);
    g_object_ref(context);
    webkit_script_message_reply_ref(reply);
    auto answered = std::make_shared<bool>(false);
    Respond respond = [reply, context, answered](CommandResult result) {
        if (std::exchange(*answered, true)) return;
        if (result.value) {
            JSCValue* value = jsc_value_new_string(context, result.value->dump().c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        } else {
            webkit_script_message_reply_return_error_message(reply, result.error.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    };
    try {
        command->second(app_, args, respond);
    } catch (const std::exception& e) {
        respond(CommandResult::failed(e.what()));
    }
}

std::string GtkHost::run() {
    draw_without_gl_when_no_gpu();
    if (!gtk_init_check(nullptr, nullptr)) return "无法打开图形显示 (DISPLAY/WAYLAND_DISPLAY)";
    g_set_application_name(context_.window.title.c_str());

    web_context_ = create_web_context();
    content_ = webkit_user_content_manager_new();
    webkit_user_content_manager_add_script(
        content_,
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_, kCommandChannel, nullptr);
    g_signal_connect(content_, "script-message-with-reply-received::lumora",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                         static_cast<GtkHost*>(self)->answer_command(message, reply);
                         return TRUE;
                     }),
                     this);

    // The system asks a program to close with these signals.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(
            signal,
            +[](gpointer self) -> gboolean {
                static_cast<GtkHost*>(self)->request_close();
                return G_SOURCE_CONTINUE;
            },
            this);
    }

    // The web process would otherwise outlive a process that ends without tearing its
    // views down; local storage lives in the network process, which ends on its own.
    app_.set_exit_hook([this] {
        if (view_) webkit_web_view_terminate_web_process(view_);
    });

    create_window();
    app_.manage(make_cairo_pdf_printer());
    webkit_web_view_load_uri(view_, kStartUri);
    gtk_widget_show_all(window_);
    // The hook runs before the first frame: the web process starts and the window maps
    // while the service comes up, and the page's first requests find it answering.
    if (registration_.setup) registration_.setup(app_);
    gtk_main();
    return {};
}

}  // namespace

std::string run_host(Registration& registration, App& app, const AppContext& context) {
    g_log_set_writer_func(write_glib_record, nullptr, nullptr);
    GtkHost host(registration, app, context);
    return host.run();
}

}  // namespace lumora::platform
