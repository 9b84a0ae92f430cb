/*
 * Turns request text into a checked JSON object and reads typed fields from it. JsonBody::parse
 * tests size, then depth and syntax, then that the value is an object. The readers look a field up
 * through field(), check its type and only then convert, so the library's own type errors do not
 * arise there.
 */
#include "http/JsonBody.h"

#include "http/ApiError.h"

namespace gantt {

namespace {

// Unrelated to the library's exceptions, so parse_json_limited can tell deep nesting from bad
// syntax.
struct TooDeep {};

}  // namespace

nlohmann::json parse_json_limited(const std::string& text, int max_depth) {
    const nlohmann::json::parser_callback_t limit_depth =
        [max_depth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            // The outermost object or array starts at depth 0, so a limit of 32 accepts depths 0
            // to 31 and refuses the 33rd level.
            if ((event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start) &&
                depth >= max_depth) {
                // Returning false would merely drop this value and parse on; throwing ends the
                // work here.
                throw TooDeep{};
            }
            return true;
        };
    try {
        return nlohmann::json::parse(text, limit_depth);
    } catch (const TooDeep&) {
        throw ApiError::bad_request("JSON 嵌套层数过多");
    } catch (const nlohmann::json::exception&) {
        throw ApiError::bad_request("请求体不是有效的 JSON");
    }
}

JsonBody JsonBody::parse(const std::string& text) {
    if (text.size() > kMaxBytes) throw ApiError::too_large("请求体过大");
    // Whitespace alone is no JSON text, so it is caught before the parser would refuse it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return JsonBody(nlohmann::json::object());
    }
    auto value = parse_json_limited(text, kMaxDepth);
    if (!value.is_object()) throw ApiError::bad_request("请求体必须是 JSON 对象");
    return JsonBody(std::move(value));
}

// A missing field counts as null too, so the nullable readers give nothing for both; has() tells
// them apart.
bool JsonBody::is_null(const std::string& key) const {
    const auto it = object_.find(key);
    return it == object_.end() || it->is_null();
}

const nlohmann::json& JsonBody::field(const std::string& key, const std::string& label) const {
    const auto it = object_.find(key);
    if (it == object_.end()) throw ApiError::bad_request("缺少" + label);
    return *it;
}

std::string JsonBody::text(const std::string& key, const std::string& label) const {
    const auto& value = field(key, label);
    if (!value.is_string()) throw ApiError::bad_request(label + "必须是文本");
    return value.get<std::string>();
}

std::optional<std::string> JsonBody::nullable_text(const std::string& key,
                                                   const std::string& label) const {
    if (is_null(key)) return std::nullopt;
    return text(key, label);
}

std::int64_t JsonBody::integer(const std::string& key, const std::string& label) const {
    const auto& value = field(key, label);
    // The parser stores non-negative integers as unsigned, so 5 comes this way and -5 goes below.
    // 9223372036854775808 is one above INT64_MAX and is refused instead of wrapping negative. 1.0
    // is a floating-point value and fails the integer check.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            throw ApiError::bad_request(label + "超出范围");
        }
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (!value.is_number_integer()) throw ApiError::bad_request(label + "必须是整数");
    return value.get<std::int64_t>();
}

std::optional<std::int64_t> JsonBody::nullable_integer(const std::string& key,
                                                       const std::string& label) const {
    if (is_null(key)) return std::nullopt;
    return integer(key, label);
}

bool JsonBody::boolean(const std::string& key, const std::string& label) const {
    const auto& value = field(key, label);
    if (!value.is_boolean()) throw ApiError::bad_request(label + "必须是 true 或 false");
    return value.get<bool>();
}

std::vector<std::int64_t> JsonBody::id_list(const std::string& key,
                                            const std::string& label) const {
    const auto& value = field(key, label);
    if (!value.is_array()) throw ApiError::bad_request(label + "必须是编号数组");
    std::vector<std::int64_t> ids;
    ids.reserve(value.size());
    // One item of another type refuses the whole list; order and duplicates are kept.
    for (const auto& item : value) {
        if (!item.is_number_integer()) throw ApiError::bad_request(label + "必须是编号数组");
        ids.push_back(item.get<std::int64_t>());
    }
    return ids;
}

}  // namespace gantt
