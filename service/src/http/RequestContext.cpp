/*
 * Gives route handlers their inputs and writes their answers. Ids from path and query pass through
 * parse_id, and the database connection and the body are fetched on first use and then kept for
 * the request. A body arrives either through body_text, which holds it in memory under a limit, or
 * through read_form, which streams it to the caller.
 */
#include "http/RequestContext.h"

#include <charconv>
#include <cstdint>

#include "http/ApiError.h"

namespace gantt {

std::optional<std::int64_t> parse_id(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12a" leaves ptr short of the
    // end. "-5" parses and needs the sign test.
    if (error != std::errc{} || ptr != end || text.empty() || value < 0) return std::nullopt;
    return value;
}

Connection& RequestContext::db() {
    if (!lease_) lease_.emplace(database_.acquire());
    return **lease_;
}

std::int64_t RequestContext::path_id(const std::string& what) const {
    // Match 0 is the whole path and match 1 the first captured group.
    const auto id = request.matches.size() > 1 ? parse_id(request.matches[1].str()) : std::nullopt;
    if (!id) throw ApiError::not_found(what + "不存在");
    return *id;
}

std::int64_t RequestContext::query_id(const std::string& name) const {
    if (!request.has_param(name.c_str())) throw ApiError::bad_request("缺少参数 " + name);
    const auto id = parse_id(request.get_param_value(name.c_str()));
    if (!id) throw ApiError::bad_request("参数 " + name + " 必须是编号");
    return *id;
}

std::size_t announced_length(const httplib::Request& request) {
    const auto text = request.get_header_value("Content-Length");
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // A number too big for size_t becomes the largest size, so a limit check refuses it rather
    // than seeing 0.
    if (error == std::errc::result_out_of_range) return SIZE_MAX;
    return error == std::errc{} ? length : 0;
}

const std::string& RequestContext::body_text() const {
    if (body_) return *body_;
    body_.emplace();
    const bool has_body =
        request.has_header("Content-Length") || request.has_header("Transfer-Encoding");
    if (!body_reader_ || !has_body) return *body_ = request.body;
    // A chunked body announces no length, so the receiver below counts as well.
    if (announced_length(request) > JsonBody::kMaxBytes) throw ApiError::too_large("请求体过大");
    bool too_large = false;
    const bool complete = (*body_reader_)([this, &too_large](const char* data, size_t size) {
        too_large = body_->size() + size > JsonBody::kMaxBytes;
        if (!too_large) body_->append(data, size);
        return !too_large;
    });
    // Stopping the reader also makes it report failure, so this test comes first or the client
    // would get a 400.
    if (too_large) throw ApiError::too_large("请求体过大");
    if (!complete) throw ApiError::bad_request("请求体不完整或格式错误");
    return *body_;
}

bool RequestContext::read_form(const httplib::MultipartContentHeader& on_part,
                               const httplib::ContentReceiver& on_data) const {
    if (!body_reader_ || !request.is_multipart_form_data()) return false;
    return (*body_reader_)(on_part, on_data);
}

void RequestContext::reply_json(const nlohmann::json& value, int status) {
    // With `replace`, invalid UTF-8 becomes U+FFFD; the default handler would throw.
    reply_json_text(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), status);
}

void RequestContext::reply_json_text(std::string json_text, int status) {
    response.status = status;
    // The library's set_content takes the text by reference and copies it,
    // which for a large list means megabytes more written into fresh pages.
    response.body = std::move(json_text);
    response.headers.erase("Content-Type");
    response.set_header("Content-Type", "application/json; charset=utf-8");
}

void RequestContext::reply_no_content() {
    response.status = 204;
    response.body.clear();
}

}  // namespace gantt
