#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace gantt {

// A request body that must be a JSON object, with typed readers for its
// fields. Every failure is an ApiError with a Chinese message naming the field.
class JsonBody {
public:
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 32;

    // Parses `text`; an empty text counts as an empty object.
    static JsonBody parse(const std::string& text);

    explicit JsonBody(nlohmann::json object) : object_(std::move(object)) {}

    bool has(const std::string& key) const { return object_.contains(key); }
    bool is_null(const std::string& key) const;

    std::string text(const std::string& key, const std::string& label) const;
    std::optional<std::string> nullable_text(const std::string& key,
                                             const std::string& label) const;
    std::int64_t integer(const std::string& key, const std::string& label) const;
    std::optional<std::int64_t> nullable_integer(const std::string& key,
                                                 const std::string& label) const;
    bool boolean(const std::string& key, const std::string& label) const;
    std::vector<std::int64_t> id_list(const std::string& key, const std::string& label) const;

    const nlohmann::json& raw() const { return object_; }

private:
    const nlohmann::json& field(const std::string& key, const std::string& label) const;

    nlohmann::json object_;
};

// Parses JSON text, refusing nesting deeper than `max_depth` while parsing.
// Throws ApiError (400) for malformed or too deep input.
nlohmann::json parse_json_limited(const std::string& text, int max_depth);

}  // namespace gantt
