#pragma once

#include <httplib.h>
#include <spdlog/logger.h>

#include <functional>
#include <memory>
#include <string>

#include "auth/Authenticator.h"
#include "http/RequestContext.h"
#include "storage/Database.h"

namespace gantt {

// Registers the API's routes on the HTTP server. Every handler runs inside
// the one error path of the service: ApiError becomes {"detail": ...} with its
// status, anything else a logged 500 (503 while the database is locked).
// No body is read before the caller's session is known.
class Router {
public:
    enum class Access { Public, LoggedIn };
    using Handler = std::function<void(RequestContext&)>;

    Router(httplib::Server& server, Database& db, Authenticator& auth,
           std::shared_ptr<spdlog::logger> log)
        : server_(server), db_(db), auth_(auth), log_(std::move(log)) {}

    void get(const std::string& pattern, Access access, Handler handler);
    void post(const std::string& pattern, Access access, Handler handler);
    void put(const std::string& pattern, Access access, Handler handler);
    void del(const std::string& pattern, Access access, Handler handler);

    Authenticator& auth() { return auth_; }
    Database& database() { return db_; }
    spdlog::logger& log() { return *log_; }

private:
    // Runs a handler in the error path; `body` is set on routes that take one,
    // which is read only when the handler asks for it, after the login check.
    void run(Access access, const Handler& handler, const httplib::Request& request,
             httplib::Response& response, const httplib::ContentReader* body);
    httplib::Server::Handler wrap(Access access, Handler handler);
    httplib::Server::HandlerWithContentReader wrap_with_body(Access access, Handler handler);

    httplib::Server& server_;
    Database& db_;
    Authenticator& auth_;
    std::shared_ptr<spdlog::logger> log_;
};

// Writes {"detail": detail} with the status.
void write_error(httplib::Response& response, int status, const std::string& detail,
                 const std::string& current = {});

}  // namespace gantt
