#include "Service.h"

#include <spdlog/sinks/rotating_file_sink.h>

#include <stdexcept>

#include "routes/Routes.h"
#include "routes/exchange_routes.h"

namespace gantt {

namespace {

constexpr std::size_t kLogFileBytes = 2 * 1024 * 1024;
constexpr std::size_t kLogFiles = 3;
// After a request body or an answer this large, freed memory goes back to the system.
constexpr std::size_t kTrimAfterBytes = 1024 * 1024;

bool known_method(const std::string& method) {
    for (const char* known : {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS"}) {
        if (method == known) return true;
    }
    return false;
}

const char* default_detail(int status) {
    switch (status) {
        case 400:
            return "请求格式错误";
        case 403:
            return "禁止访问";
        case 404:
            return "接口不存在";
        case 405:
            return "不支持的请求方法";
        case 413:
            return "请求体过大";
        case 414:
            return "请求地址过长";
        default:
            return status >= 500 ? "服务器内部错误" : "请求失败";
    }
}

}  // namespace

std::shared_ptr<spdlog::logger> open_service_log(const std::filesystem::path& data_dir) {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        (data_dir / Service::kLogFile).string(), kLogFileBytes, kLogFiles);
    auto log = std::make_shared<spdlog::logger>("sidecar", sink);
    log->set_level(spdlog::level::info);
    log->flush_on(spdlog::level::info);
    return log;
}

Service::Service(ServiceOptions options)
    : options_(std::move(options)),
      access_(options_.allowed_origins),
      server_(HttpServer::Options{.limits = options_.limits,
                                  .min_workers = options_.worker_threads,
                                  .max_workers = options_.max_connections}) {
    std::filesystem::create_directories(options_.data_dir);
    log_ = options_.log ? options_.log : open_service_log(options_.data_dir);
    db_ =
        std::make_unique<Database>(options_.data_dir / kDatabaseFile, options_.worker_threads * 2);
    auth_ = std::make_unique<Authenticator>(*db_, options_.auth);
    auth_->ensure_admin(options_.initial_admin_password);

    server_.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which would let a
    // second service share a port that is already taken instead of failing.
    server_.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_.set_payload_max_length(kMaxRequestBytes);
    install_access_checks();

    router_ = std::make_unique<Router>(server_, *db_, *auth_, log_);
    register_health_routes(*router_);
    register_auth_routes(*router_);
    register_project_routes(*router_);
    register_dashboard_routes(*router_);
    register_task_routes(*router_);
    register_resource_routes(*router_);
    register_baseline_routes(*router_);
    register_backup_routes(*router_);
    register_calendar_routes(*router_);
    register_schedule_routes(*router_);
    register_outline_routes(*router_);
    register_history_routes(*router_);
    register_exchange_routes(*router_);

    // Errors that never reached a handler (no route, body too large, bad request line).
    server_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty())
            write_error(response, response.status, default_detail(response.status));
    });
    // Method, path and status only: query strings, headers and bodies may carry secrets.
    server_.set_logger([log = log_, trimmer = &trimmer_](const httplib::Request& request,
                                                         const httplib::Response& response) {
        const auto level = response.status >= 500   ? spdlog::level::err
                           : response.status >= 400 ? spdlog::level::info
                                                    : spdlog::level::debug;
        log->log(level, "{} {} -> {}", request.method, request.path, response.status);
        if (announced_length(request) >= kTrimAfterBytes ||
            response.body.size() >= kTrimAfterBytes) {
            trimmer->large_request_ended();
        }
    });
}

Service::~Service() {
    stop();
}

void Service::install_access_checks() {
    // Both run before any of a body is read: the expect hook answers before a
    // client that asked for it sends the body at all.
    server_.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return screen(request, response) ? httplib::Server::HandlerResponse::Handled
                                             : httplib::Server::HandlerResponse::Unhandled;
        });
    server_.set_expect_100_continue_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return screen(request, response) ? response.status : 100;
        });
}

bool Service::screen(const httplib::Request& request, httplib::Response& response) const {
    // A refusal leaves any body unread; the server then ends the connection.
    const auto refuse = [&response](int status, const char* detail) {
        write_error(response, status, detail);
        return true;
    };
    // Two Host headers could pass a check on the first and be read by a proxy as the second.
    if (request.get_header_value_count("Host") > 1) return refuse(400, "请求格式错误：Host 头重复");
    if (!access_.host_allowed(request.get_header_value("Host"))) {
        return refuse(403, "禁止访问：主机名无效");
    }
    if (request.has_header("Origin")) {
        const auto origin = request.get_header_value("Origin");
        if (!access_.origin_allowed(origin)) return refuse(403, "禁止访问：来源不被允许");
        response.set_header("Access-Control-Allow-Origin", origin);
        response.set_header("Vary", "Origin");
    }
    if (!known_method(request.method)) return refuse(405, "不支持的请求方法");
    if (announced_length(request) > kMaxRequestBytes) return refuse(413, "请求体过大");
    if (request.method == "OPTIONS" && request.has_header("Origin")) {
        response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
        response.set_header("Access-Control-Allow-Headers",
                            "Content-Type, Authorization, If-Match, X-Gesture, X-Gesture-Id");
        response.set_header("Access-Control-Max-Age", "600");
        response.status = 204;
        return true;
    }
    return false;
}

int Service::bind(int port) {
    int bound = port;
    if (port == 0) {
        bound = server_.bind_to_any_port("127.0.0.1");
        if (bound <= 0) throw std::runtime_error("无法在 127.0.0.1 上监听");
    } else if (!server_.bind_to_port("127.0.0.1", port)) {
        throw std::runtime_error("端口 " + std::to_string(port) + " 已被占用或无法监听");
    }
    access_.set_port(bound);
    log_->info("listening on 127.0.0.1:{}", bound);
    return bound;
}

void Service::run() {
    server_.listen_after_bind();
}

void Service::stop() {
    if (server_.is_running()) server_.stop();
}

}  // namespace gantt
