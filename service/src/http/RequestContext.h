#pragma once

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "http/JsonBody.h"
#include "storage/Database.h"
#include "storage/Session.h"

namespace gantt {

// What a route handler works with: the request, the response, the caller's
// session (on routes that need a login) and a database connection that is
// borrowed on first use and returned when the request ends.
class RequestContext {
public:
    RequestContext(const httplib::Request& request, httplib::Response& response, Database& database,
                   const httplib::ContentReader* body_reader = nullptr)
        : request(request), response(response), database_(database), body_reader_(body_reader) {}

    const httplib::Request& request;
    httplib::Response& response;
    const Session* session = nullptr;

    Connection& db();

    // The decimal id captured from the path; unknown ids are 404s.
    std::int64_t path_id(const std::string& what) const;
    // A required decimal query parameter, such as project_id.
    std::int64_t query_id(const std::string& name) const;
    // The body as a JSON object, read on first use: one announced or found
    // larger than JsonBody::kMaxBytes is refused (413) without reading the rest.
    JsonBody body() const { return JsonBody::parse(body_text()); }
    // Streams a multipart/form-data body: `on_part` sees each part's name and
    // file name, `on_data` its bytes; either may answer false to stop. False
    // when the body could not be read in full.
    bool read_form(const httplib::MultipartContentHeader& on_part,
                   const httplib::ContentReceiver& on_data) const;

    void reply_json(const nlohmann::json& value, int status = 200);
    // `json_text` must already be valid JSON.
    void reply_json_text(std::string json_text, int status = 200);
    void reply_no_content();

private:
    const std::string& body_text() const;

    Database& database_;
    std::optional<ConnectionLease> lease_;
    const httplib::ContentReader* body_reader_;
    mutable std::optional<std::string> body_;
};

// The body's size as a request's headers announce it; 0 when they announce none.
std::size_t announced_length(const httplib::Request& request);

// Parses a decimal id; nothing for text that is not one.
std::optional<std::int64_t> parse_id(const std::string& text);

}  // namespace gantt
