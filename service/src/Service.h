#pragma once

#include <httplib.h>
#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MemoryTrimmer.h"
#include "auth/Authenticator.h"
#include "http/AccessPolicy.h"
#include "http/HttpServer.h"
#include "http/Router.h"
#include "storage/Database.h"

namespace gantt {

struct ServiceOptions {
    std::filesystem::path data_dir;
    std::vector<std::string> allowed_origins;
    std::string initial_admin_password = "tulip586";
    Authenticator::Options auth{};
    // Connection threads kept ready; the database keeps twice as many connections.
    std::size_t worker_threads = 16;
    // Connections served at once; more wait for a free thread.
    std::size_t max_connections = 256;
    ConnectionLimits limits{};
    std::shared_ptr<spdlog::logger> log;  // the data folder's log when empty
};

// The HTTP service: its data folder, database, accounts and routes, served
// on 127.0.0.1.
class Service {
public:
    static constexpr const char* kDatabaseFile = "gantt.db";
    static constexpr const char* kLogFile = "sidecar.log";
    // Largest request accepted at all (the import upload); JSON bodies have a smaller limit.
    static constexpr std::size_t kMaxRequestBytes = 21 * 1024 * 1024;

    explicit Service(ServiceOptions options);
    ~Service();

    // Binds 127.0.0.1:port (0 picks a free port) and answers the bound port.
    // Throws std::runtime_error when the port cannot be bound.
    int bind(int port);
    // Serves until stop(); bind() first.
    void run();
    void stop();

private:
    void install_access_checks();
    // Answers a request that must be refused on its headers alone (wrong host
    // or origin, announced body too large, preflight); false lets it through.
    bool screen(const httplib::Request& request, httplib::Response& response) const;

    ServiceOptions options_;
    std::shared_ptr<spdlog::logger> log_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Authenticator> auth_;
    AccessPolicy access_;
    MemoryTrimmer trimmer_;
    HttpServer server_;
    std::unique_ptr<Router> router_;
};

// The rotating, size-capped log file of a data folder.
std::shared_ptr<spdlog::logger> open_service_log(const std::filesystem::path& data_dir);

}  // namespace gantt
