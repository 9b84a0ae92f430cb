#include "routes/TaskFields.h"

#include "http/ApiError.h"
#include "records/RecordRules.h"
#include "records/TaskStatus.h"

namespace gantt {

namespace {

std::string date_field(const JsonBody& body, const std::string& key, const std::string& label) {
    auto value = body.is_null(key) ? std::string() : body.text(key, label);
    if (!is_calendar_date(value)) {
        throw ApiError::bad_request(label + "无效，应为 YYYY-MM-DD 格式的真实日期");
    }
    return value;
}

}  // namespace

void apply_task_fields(const JsonBody& body, Task& task) {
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
    if (body.has("dependencies")) {
        task.dependencies = body.is_null("dependencies") ? std::vector<std::int64_t>{}
                                                         : body.id_list("dependencies", "前置任务");
    }
    // Checked on the merged record, so that moving one end past the other is
    // caught; a stored task whose dates are already out of order (kept from
    // before this rule) still takes edits that leave its dates alone.
    if ((body.has("start_date") || body.has("end_date")) &&
        ends_before_start(task.start_date, task.end_date)) {
        throw ApiError::bad_request(std::string(kEndsBeforeStart));
    }
}

Task new_task_from(const JsonBody& body, std::int64_t project_id) {
    for (const auto& [key, label] :
         {std::pair{"name", "任务名称"}, std::pair{"start_date", "开始日期"},
          std::pair{"end_date", "结束日期"}}) {
        if (!body.has(key)) throw ApiError::bad_request(std::string("缺少") + label);
    }
    Task task;
    task.project_id = project_id;
    apply_task_fields(body, task);
    return task;
}

}  // namespace gantt
