/*
 * Turns request headers into a journal entry and a version check. Opening a ChangeSet gathers the
 * verb, the gesture id and the session's user into a ChangeStart, hands it to the journal and
 * keeps the returned id for the later name, count and close calls. Separately, check_version
 * compares the version the client worked from with the stored one and refuses a stale write.
 */
#include "routes/ChangeSet.h"

#include <array>
#include <utility>

#include "http/ApiError.h"

namespace gantt {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kGestures = {{
    {"edit", "编辑"},
    {"drag", "拖动"},
    {"resize", "调整"},
    {"progress", "更新进度"},
    {"create", "新建"},
    {"paste", "粘贴"},
    {"delete", "删除"},
    {"indent", "降级"},
    {"outdent", "升级"},
    {"reorder", "移动"},
    {"link", "连接"},
    {"import", "导入"},
    {"calendar", "修改日历"},
    {"scheduling", "自动排程"},
    {"baseline", "基线"},
    {"resource", "负责人"},
}};

ChangeStart start_of(const RequestContext& context, std::int64_t project_id, std::string_view verb,
                     ChangeSet::Verb which) {
    ChangeStart start;
    start.project_id = project_id;
    start.verb = verb;
    if (which == ChangeSet::Verb::Gesture) {
        // An unknown or missing kind leaves the route's own verb in place.
        if (const auto named = gesture_verb(context.request.get_header_value("X-Gesture"))) {
            start.verb = *named;
        }
    }
    start.gesture = context.request.get_header_value("X-Gesture-Id");
    // A request may leave the id out; one that was sent must be well formed.
    if (!start.gesture.empty() && !is_gesture_token(start.gesture)) {
        throw ApiError::bad_request("X-Gesture-Id 应为 1 到 64 个字母、数字、- 或 _");
    }
    if (context.session) {
        start.user_id = context.session->user_id;
        start.username = context.session->username;
    }
    return start;
}

std::optional<std::int64_t> if_match(const RequestContext& context) {
    std::string text = context.request.get_header_value("If-Match");
    if (text.empty()) return std::nullopt;
    // W/"7", "7" and a bare 7 all come down to 7.
    if (text.starts_with("W/")) text.erase(0, 2);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    const auto version = parse_id(text);
    if (!version) throw ApiError::bad_request("If-Match 应为记录的版本号");
    return version;
}

}  // namespace

std::optional<std::string_view> gesture_verb(std::string_view kind) {
    for (const auto& [name, verb] : kGestures) {
        if (name == kind) return verb;
    }
    return std::nullopt;
}

bool is_gesture_token(std::string_view token) {
    if (token.empty() || token.size() > 64) return false;
    for (const char c : token) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// journal_ is declared before id_, so it is already built when open is called on it here.
ChangeSet::ChangeSet(RequestContext& context, std::int64_t project_id, std::string_view verb,
                     Verb which)
    : journal_(context.db()), id_(journal_.open(start_of(context, project_id, verb, which))) {}

void check_version(const RequestContext& context, std::int64_t stored, const std::string& title,
                   const std::string& current_json, std::optional<std::int64_t> body_version) {
    const auto wanted = if_match(context);
    // The header wins over the body; with neither there is nothing to compare and the write goes
    // ahead. With 5 stored, a request based on 4 gets the conflict and the current record.
    const auto based_on = wanted ? wanted : body_version;
    if (based_on && *based_on != stored) {
        throw ApiError::conflict(title + "已被修改，已载入最新内容", current_json);
    }
}

}  // namespace gantt
