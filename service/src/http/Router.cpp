/*
 * Registers handlers with the library and runs them all through run(), which turns exceptions into
 * JSON error answers. The wrappers capture this router and the handler, so the router must outlive
 * the server's use of its routes. For a request, run() builds a context, authenticates if the
 * route asks for it, then calls the handler; post, put and del also pass on a reader for the body.
 */
#include "http/Router.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include "http/ApiError.h"

namespace gantt {

// `current` must be JSON text, since it is spliced in unparsed: {"detail":"x"} loses its closing
// brace, then gains ,"current":{"id":1} and a new brace.
void write_error(httplib::Response& response, int status, const std::string& detail,
                 const std::string& current) {
    response.status = status;
    std::string text = nlohmann::json{{"detail", detail}}.dump();
    if (!current.empty()) {
        text.pop_back();
        text += ",\"current\":" + current + "}";
    }
    response.set_content(std::move(text), "application/json; charset=utf-8");
}

void Router::run(Access access, const Handler& handler, const httplib::Request& request,
                 httplib::Response& response, const httplib::ContentReader* body) {
    try {
        // Declared inside the try block, so the context and its database lease are gone before a
        // catch block writes the answer.
        RequestContext context(request, response, db_, body);
        std::optional<Session> session;
        if (access == Access::LoggedIn) {
            // The session is read on the connection the handler goes on to use.
            session = auth_.authenticate(context.db(), request.get_header_value("Authorization"));
        }
        // Points into the local optional, so handlers must not keep it; public routes get null.
        context.session = session ? &*session : nullptr;
        handler(context);
    } catch (const ApiError& error) {
        write_error(response, error.status(), error.detail(), error.current());
    } catch (const SQLite::Exception& error) {
        // The low byte is SQLite's primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
        // SQLITE_BUSY.
        const int code = error.getErrorCode() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            log_->warn("{} {}: database busy", request.method, request.path);
            write_error(response, 503, "数据库繁忙，请稍后再试");
        } else {
            // The cause goes to the log; the client sees a general message.
            log_->error("{} {}: database error: {}", request.method, request.path, error.what());
            write_error(response, 500, "服务器内部错误");
        }
    } catch (const std::exception& error) {
        log_->error("{} {}: {}", request.method, request.path, error.what());
        write_error(response, 500, "服务器内部错误");
    }
}

httplib::Server::Handler Router::wrap(Access access, Handler handler) {
    return [this, access, handler = std::move(handler)](const httplib::Request& request,
                                                        httplib::Response& response) {
        run(access, handler, request, response, nullptr);
    };
}

httplib::Server::HandlerWithContentReader Router::wrap_with_body(Access access, Handler handler) {
    // Taking a content reader makes the library leave the body unread until it is called.
    return
        [this, access, handler = std::move(handler)](
            const httplib::Request& request, httplib::Response& response,
            const httplib::ContentReader& body) { run(access, handler, request, response, &body); };
}

void Router::get(const std::string& pattern, Access access, Handler handler) {
    server_.Get(pattern, wrap(access, std::move(handler)));
}

void Router::post(const std::string& pattern, Access access, Handler handler) {
    server_.Post(pattern, wrap_with_body(access, std::move(handler)));
}

void Router::put(const std::string& pattern, Access access, Handler handler) {
    server_.Put(pattern, wrap_with_body(access, std::move(handler)));
}

void Router::del(const std::string& pattern, Access access, Handler handler) {
    server_.Delete(pattern, wrap_with_body(access, std::move(handler)));
}

}  // namespace gantt
