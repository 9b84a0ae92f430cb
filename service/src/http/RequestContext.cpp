#include "http/RequestContext.h"

#include <charconv>

#include "http/ApiError.h"

namespace gantt {

std::optional<std::int64_t> parse_id(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || ptr != end || text.empty() || value < 0) return std::nullopt;
    return value;
}

Connection& RequestContext::db() {
    if (!lease_) lease_.emplace(database_.acquire());
    return **lease_;
}

std::int64_t RequestContext::path_id(const std::string& what) const {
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

void RequestContext::reply_json(const nlohmann::json& value, int status) {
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
