/*
 * Turns the JSON body of a task request into changes on a Task. Keys missing from the body leave
 * their fields alone, so the same code serves a partial edit and, through new_task_from(), a new
 * task. The order of steps matters: the start date and the milestone flag are set before a
 * duration becomes an end date, `links` is applied before `dependencies`, and the order of the
 * dates is checked last, on the merged result. A bad field throws after earlier ones may already
 * have been written, so a caller must not store the task then.
 */
#include "routes/TaskFields.h"

#include <algorithm>

#include "http/ApiError.h"
#include "records/RecordRules.h"
#include "records/TaskStatus.h"
#include "schedule/Day.h"

namespace gantt {

namespace {

// Hands back the text as sent, not a parsed day. A null goes through the calendar check as an
// empty text.
std::string date_field(const JsonBody& body, const std::string& key, const std::string& label) {
    auto value = body.is_null(key) ? std::string() : body.text(key, label);
    if (!is_calendar_date(value)) {
        throw ApiError::bad_request(label + "无效，应为 YYYY-MM-DD 格式的真实日期");
    }
    return value;
}

// Upper bound of a duration, in working days; it also limits how far the calendar has to count for
// one request.
constexpr int kMaxDuration = 36500;

// `links`: [{predecessor_id, type?, lag?}], replacing the task's links.
void apply_links(const nlohmann::json& value, Task& task) {
    if (!value.is_null() && !value.is_array()) {
        throw ApiError::bad_request("links 应为数组，每项含 predecessor_id、type 与 lag");
    }
    // The two lists run in parallel: the kind at index i belongs to the predecessor at index i, so
    // they are cleared and filled together. A null and an empty array both leave the task without
    // links.
    task.dependencies.clear();
    task.link_kinds.clear();
    if (value.is_null()) return;
    for (const auto& item : value) {
        // find() is meant for objects, so end() stands in for any other item and the test below
        // refuses both cases with one message.
        const auto id = item.is_object() ? item.find("predecessor_id") : item.end();
        if (!item.is_object() || id == item.end() || !id->is_number_integer()) {
            throw ApiError::bad_request("links 应为数组，每项含 predecessor_id、type 与 lag");
        }
        // A type or lag that is missing or null keeps the default of LinkKind, so an item with a
        // predecessor_id alone is a complete link.
        LinkKind kind;
        if (const auto type = item.find("type"); type != item.end() && !type->is_null()) {
            const auto parsed = type->is_string()
                                    ? schedule::parse_link_type(type->get<std::string>())
                                    : std::nullopt;
            if (!parsed) throw ApiError::bad_request("前置任务类型无效，应为 FS、SS、FF 或 SF");
            kind.type = *parsed;
        }
        if (const auto lag = item.find("lag"); lag != item.end() && !lag->is_null()) {
            // The range is tested on the 64-bit value before it is narrowed to int: 4294967297 is
            // refused here, where narrowing first could turn it into 1.
            if (!lag->is_number_integer() || lag->get<std::int64_t>() < -schedule::kMaxLag ||
                lag->get<std::int64_t>() > schedule::kMaxLag) {
                throw ApiError::bad_request("前置任务间隔应为 -9999 到 9999 的整数");
            }
            kind.lag = lag->get<int>();
        }
        task.dependencies.push_back(id->get<std::int64_t>());
        task.link_kinds.push_back(kind);
    }
}

// `dependencies` names the predecessors; each keeps the kind `known` gives
// it (the links sent beside it, else the task's own), else finish-to-start.
void apply_dependencies(std::vector<std::int64_t> ids, const Task& known, Task& task) {
    // One kind is pushed per id, in the order of `ids`, which keeps the two lists parallel. If
    // `known` has predecessors 4 and 9 and the ids are 9 and 5, then 9 brings its kind along, 5
    // gets the default, and the link to 4 is gone.
    std::vector<LinkKind> kinds;
    kinds.reserve(ids.size());
    for (const std::int64_t id : ids) {
        const auto found = std::find(known.dependencies.begin(), known.dependencies.end(), id);
        kinds.push_back(found == known.dependencies.end()
                            ? LinkKind{}
                            : link_kind(known.link_kinds, static_cast<std::size_t>(
                                                              found - known.dependencies.begin())));
    }
    task.dependencies = std::move(ids);
    task.link_kinds = std::move(kinds);
}

}  // namespace

void apply_task_fields(const JsonBody& body, Task& task, const CalendarReader& calendar) {
    // Presence of the keys is what counts, so a null in one of them beside the other is refused
    // too.
    if (body.has("duration") && body.has("end_date")) {
        throw ApiError::bad_request("工期与结束日期只能给出其一");
    }
    if (body.has("name")) {
        auto name = body.is_null("name") ? std::string() : body.text("name", "任务名称");
        if (is_blank(name)) throw ApiError::bad_request("任务名称不能为空");
        task.name = std::move(name);
    }
    if (body.has("start_date")) task.start_date = date_field(body, "start_date", "开始日期");
    if (body.has("end_date")) task.end_date = date_field(body, "end_date", "结束日期");
    if (body.has("progress")) {
        const auto& value = body.raw().at("progress");
        if (!value.is_number_integer() || !is_progress(value.get<std::int64_t>())) {
            throw ApiError::bad_request("进度必须是 0 到 100 的整数");
        }
        task.progress = value.get<int>();
    }
    if (body.has("status")) {
        const auto& value = body.raw().at("status");
        if (!value.is_string() || !is_task_status(value.get<std::string>())) {
            throw ApiError::bad_request(
                "状态无效，应为 not_started、in_progress、completed 或 delayed");
        }
        task.status = value.get<std::string>();
    }
    if (body.has("notes")) task.notes = body.nullable_text("notes", "备注");
    if (body.has("is_milestone")) {
        task.is_milestone = !body.is_null("is_milestone") && body.boolean("is_milestone", "里程碑");
    }
    if (body.has("assignee_id")) task.assignee_id = body.nullable_integer("assignee_id", "负责人");
    if (body.has("color")) {
        // A cleared colour picker may send an empty text: that means no colour.
        const std::string colour =
            body.is_null("color") ? std::string() : body.text("color", "颜色");
        if (colour.empty()) {
            task.color.reset();
        } else if (is_colour(colour)) {
            task.color = colour;
        } else {
            throw ApiError::bad_request("颜色无效，应为 # 加六位十六进制数字");
        }
    }
    // A client that knows only `dependencies` may send back the `links` it
    // read beside a changed list: the list then decides which links there are.
    if (body.has("links")) apply_links(body.raw().at("links"), task);
    if (body.has("dependencies")) {
        // Taken after `links` was applied, so kinds sent in this request win over stored ones.
        // Links naming 4 as SS with dependencies 4 and 5 give 4 as SS and 5 with the default kind.
        const Task known = task;
        apply_dependencies(body.is_null("dependencies") ? std::vector<std::int64_t>{}
                                                        : body.id_list("dependencies", "前置任务"),
                           known, task);
    }
    if (body.has("manual"))
        task.manual = !body.is_null("manual") && body.boolean("manual", "手动排程");
    // An explicit null clears the limit and, by taking this branch, also keeps a start date sent
    // beside it from becoming the new limit.
    if (body.has("not_before")) {
        task.not_before = body.is_null("not_before")
                              ? std::nullopt
                              : std::optional(date_field(body, "not_before", "不早于日期"));
    } else if (body.has("start_date")) {
        task.not_before = task.start_date;
    }
    // A null duration changes nothing: the end date stays as it is.
    if (body.has("duration") && !body.is_null("duration")) {
        const auto& value = body.raw().at("duration");
        if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
            value.get<std::int64_t>() > kMaxDuration) {
            throw ApiError::bad_request("工期应为 1 到 36500 的整数");
        }
        // The start may be the stored one, which this call has not checked. If it does not parse
        // as a day, the end date is left alone.
        const auto start = schedule::parse_day(task.start_date);
        // A milestone begins and ends on the same date, so a duration that passed the range check
        // has no effect on its length. The flag was merged above, so a request that sets it
        // together with a duration is handled here as well.
        if (task.is_milestone) {
            task.end_date = task.start_date;
        } else if (start) {
            task.end_date =
                schedule::format_day(calendar().add_working_days(*start, value.get<int>()));
        }
    }
    // Checked on the merged record, so that moving one end past the other is
    // caught; a stored task whose dates are already out of order (kept from
    // before this rule) still takes edits that leave its dates alone.
    if ((body.has("start_date") || body.has("end_date") || body.has("duration")) &&
        ends_before_start(task.start_date, task.end_date)) {
        throw ApiError::bad_request(std::string(kEndsBeforeStart));
    }
}

Task new_task_from(const JsonBody& body, std::int64_t project_id, const CalendarReader& calendar) {
    for (const auto& [key, label] :
         {std::pair{"name", "任务名称"}, std::pair{"start_date", "开始日期"},
          std::pair{"end_date", "结束日期"}}) {
        // Only presence is tested here; the values are checked by apply_task_fields(). The
        // comparison goes through string_view because `key` is a C string, and comparing the
        // pointers would not compare the text.
        if (!body.has(key) && !(std::string_view(key) == "end_date" && body.has("duration"))) {
            throw ApiError::bad_request(std::string("缺少") + label);
        }
    }
    Task task;
    task.project_id = project_id;
    apply_task_fields(body, task, calendar);
    return task;
}

}  // namespace gantt
