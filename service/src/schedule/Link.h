#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gantt::schedule {

// Which end of the predecessor binds which end of the successor:
// finish-to-start, start-to-start, finish-to-finish, start-to-finish.
enum class LinkType : std::uint8_t { FS, SS, FF, SF };

// How a link binds its task: which ends, and how many working days apart.
struct LinkKind {
    LinkType type = LinkType::FS;
    int lag = 0;

    bool operator==(const LinkKind&) const = default;
};

// The kind of the i-th link of a list whose kinds are given by position;
// where `kinds` is shorter, the rest are finish-to-start without lag.
inline LinkKind link_kind(std::span<const LinkKind> kinds, std::size_t i) {
    return i < kinds.size() ? kinds[i] : LinkKind{};
}

// A predecessor as one cell entry writes it: `3`, `3FS+2`, `5SS-1`, `4FF`.
// `task` is whatever the text numbers tasks by (a row number, an id); `lag`
// is in working days and may be negative. A plain number is FS without lag.
struct LinkText {
    std::int64_t task = 0;
    LinkType type = LinkType::FS;
    int lag = 0;

    bool operator==(const LinkText&) const = default;
};

// Lags beyond this many working days (either way) are refused as typing errors.
inline constexpr int kMaxLag = 9999;

// Reads one entry; letters in either case, spaces around the parts allowed.
// Nothing for anything else (a lag without a type, a task number of 0 or
// below, a lag beyond kMaxLag).
std::optional<LinkText> parse_link_text(std::string_view text);

// The shortest form: "3" for FS without lag, "3SS", "3FS+2", "5SS-1".
std::string format_link_text(const LinkText& link);

std::string_view link_type_name(LinkType type);
std::optional<LinkType> parse_link_type(std::string_view name);

}  // namespace gantt::schedule
