/*
 * Reads a predecessor entry into a LinkText and writes one back. parse_link_text eats its view
 * from the left: the task number, then a two-letter type, then a signed lag. Each helper drops
 * what it has read, and running out of text after the number or the type ends the entry with the
 * defaults for the rest.
 */
#include "schedule/Link.h"

#include <array>

namespace gantt::schedule {

namespace {

// Indexed by the value of LinkType, so the order must match the enum; both name lookups depend on
// it.
constexpr std::array<std::string_view, 4> kTypeNames{"FS", "SS", "FF", "SF"};

void skip_spaces(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// Up to `max_digits` decimal digits, at least one.
std::optional<std::int64_t> take_number(std::string_view& text, std::size_t max_digits) {
    std::size_t n = 0;
    std::int64_t value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        // Tested before the digit is added, so the value stays within max_digits digits and cannot
        // overflow. A longer run is refused, not cut short.
        if (n == max_digits) return std::nullopt;
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n == 0) return std::nullopt;
    text.remove_prefix(n);
    return value;
}

}  // namespace

std::string_view link_type_name(LinkType type) {
    return kTypeNames[static_cast<std::size_t>(type)];
}

std::optional<LinkType> parse_link_type(std::string_view name) {
    if (name.size() != 2) return std::nullopt;
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    const char pair[2] = {up(name[0]), up(name[1])};
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        if (std::string_view(pair, 2) == kTypeNames[i]) return static_cast<LinkType>(i);
    }
    return std::nullopt;
}

std::optional<LinkText> parse_link_text(std::string_view text) {
    LinkText link;
    skip_spaces(text);
    const std::optional<std::int64_t> task = take_number(text, 15);
    if (!task || *task <= 0) return std::nullopt;
    link.task = *task;
    skip_spaces(text);
    if (text.empty()) return link;

    if (text.size() < 2) return std::nullopt;
    const std::optional<LinkType> type = parse_link_type(text.substr(0, 2));
    if (!type) return std::nullopt;
    link.type = *type;
    text.remove_prefix(2);
    skip_spaces(text);
    if (text.empty()) return link;

    if (text.front() != '+' && text.front() != '-') return std::nullopt;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    skip_spaces(text);
    const std::optional<std::int64_t> lag = take_number(text, 5);
    skip_spaces(text);
    // Five digits still admit 99999, hence the check against kMaxLag. A sign with no number after
    // it leaves `lag` empty and fails here too.
    if (!lag || *lag > kMaxLag || !text.empty()) return std::nullopt;
    link.lag = static_cast<int>(negative ? -*lag : *lag);
    return link;
}

std::string format_link_text(const LinkText& link) {
    std::string out = std::to_string(link.task);
    if (link.type == LinkType::FS && link.lag == 0) return out;
    out += link_type_name(link.type);
    if (link.lag > 0) out += "+";
    // std::to_string brings its own minus, so only a positive lag needs a sign added: lag -1 gives
    // "5SS-1".
    if (link.lag != 0) out += std::to_string(link.lag);
    return out;
}

}  // namespace gantt::schedule
