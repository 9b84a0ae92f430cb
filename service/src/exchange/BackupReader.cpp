#include "BackupReader.h"

#include <nlohmann/json.hpp>
#include <set>

#include "ExchangeError.h"
#include "records/BackupFormat.h"
#include "records/RecordRules.h"
#include "records/TaskStatus.h"

namespace gantt::exchange {
namespace {

using nlohmann::json;

const char* const kInvalid = "备份文件格式无效";

class ItemReader {
public:
    ItemReader(const json& item, std::string what) : item_(item), what_(std::move(what)) {
        if (!item_.is_object()) fail("不是对象");
    }

    [[noreturn]] void fail(const std::string& problem) const {
        throw ExchangeError("备份文件中" + what_ + ": " + problem);
    }

    std::int64_t id(const char* field) const {
        const auto it = item_.find(field);
        if (it == item_.end() || !it->is_number_integer()) fail(std::string(field) + " 应为整数");
        return it->get<std::int64_t>();
    }

    std::optional<std::int64_t> optional_id(const char* field) const {
        const auto it = item_.find(field);
        if (it == item_.end() || it->is_null()) return std::nullopt;
        return id(field);
    }

    std::optional<std::string> optional_text(const char* field) const {
        const auto it = item_.find(field);
        if (it == item_.end() || it->is_null()) return std::nullopt;
        if (!it->is_string()) fail(std::string(field) + " 应为文本");
        return it->get<std::string>();
    }

    std::string text(const char* field) const {
        auto value = optional_text(field);
        if (!value) fail("缺少 " + std::string(field));
        return *value;
    }

    std::string date(const char* field) const {
        const std::string value = text(field);
        if (!is_calendar_date(value)) fail(std::string(field) + " 不是有效日期「" + value + "」");
        return value;
    }

    const json* find(const char* field) const {
        const auto it = item_.find(field);
        return it == item_.end() || it->is_null() ? nullptr : &*it;
    }

private:
    const json& item_;
    std::string what_;
};

ExchangeResource read_resource(const json& item, size_t index) {
    const ItemReader r(item, "第 " + std::to_string(index + 1) + " 个负责人");
    ExchangeResource resource{r.id("id"), r.text("name"), r.optional_text("role").value_or("")};
    if (is_blank(resource.name)) r.fail("名称不能为空");
    return resource;
}

ExchangeTask read_task(const json& item, size_t index) {
    const ItemReader r(item, "第 " + std::to_string(index + 1) + " 个任务");
    ExchangeTask task;
    task.key = r.id("id");
    task.name = r.text("name");
    if (is_blank(task.name)) r.fail("名称不能为空");
    task.start_date = r.date("start_date");
    task.end_date = r.date("end_date");
    if (const json* p = r.find("progress")) {
        if (!p->is_number_integer() || !is_progress(p->get<std::int64_t>())) {
            r.fail("progress 应为 0 到 100 的整数");
        }
        task.progress = p->get<int>();
    }
    if (auto status = r.optional_text("status")) {
        const auto value = status_from_text(*status);
        if (!value) r.fail("无法识别的状态「" + *status + "」");
        task.status = *value;
    }
    task.notes = r.optional_text("notes");
    if (const json* m = r.find("is_milestone")) {
        if (!m->is_boolean()) r.fail("is_milestone 应为 true 或 false");
        task.is_milestone = m->get<bool>();
    }
    task.assignee_key = r.optional_id("assignee_id");
    task.color = r.optional_text("color");
    if (task.color && !is_colour(*task.color)) r.fail("color 不是有效颜色「" + *task.color + "」");
    if (const json* deps = r.find("dependencies")) {
        if (!deps->is_array()) r.fail("dependencies 应为数组");
        for (const auto& d : *deps) {
            if (!d.is_number_integer()) r.fail("dependencies 应为整数数组");
            task.predecessors.push_back(d.get<std::int64_t>());
        }
    }
    return task;
}

const json& array_field(const json& root, const char* field, bool required) {
    static const json kEmpty = json::array();
    const auto it = root.find(field);
    if (it == root.end() || it->is_null()) {
        if (required) throw ExchangeError(std::string(kInvalid) + ": 缺少 " + field);
        return kEmpty;
    }
    if (!it->is_array()) throw ExchangeError(std::string(kInvalid) + ": " + field + " 应为数组");
    return *it;
}

// Items of one of the backup's top-level lists, read as the parser meets them
// so that a large backup is never held as a whole document. The first fault is
// kept and thrown once the file's header has been checked, so a faulty item
// never hides a wrong format or a newer version.
template <typename Item>
class ItemList {
public:
    using Read = Item (*)(const json&, size_t);

    ItemList(Read read, const char* duplicate) : read_(read), duplicate_(duplicate) {}

    void restart() {
        items_.clear();
        keys_.clear();
        fault_.reset();
    }

    void take(const json& item) {
        if (fault_) return;
        try {
            items_.push_back(read_(item, items_.size()));
            if (!keys_.insert(items_.back().key).second) {
                throw ExchangeError(std::string(kInvalid) + ": " + duplicate_);
            }
        } catch (const ExchangeError& error) {
            fault_ = error;
        }
    }

    void throw_fault() const {
        if (fault_) throw *fault_;
    }

    std::vector<Item>& items() { return items_; }
    const std::set<std::int64_t>& keys() const { return keys_; }

private:
    Read read_;
    const char* duplicate_;
    std::vector<Item> items_;
    std::set<std::int64_t> keys_;
    std::optional<ExchangeError> fault_;
};

// Decides, event by event, which parsed values the document keeps: every
// element of the top-level "tasks" and "resources" arrays is handed to its
// list and dropped; everything else (the header fields) is kept.
class BackupStream {
public:
    ItemList<ExchangeResource> resources{read_resource, "负责人 id 重复"};
    ItemList<ExchangeTask> tasks{read_task, "任务 id 重复"};

    bool keep(int depth, json::parse_event_t event, json& parsed) {
        using Event = json::parse_event_t;
        if (depth == 1) {
            if (event == Event::key) {
                key_ = parsed.get<std::string>();
            } else if (event == Event::array_start) {
                open_ = key_ == "tasks"       ? Open::Tasks
                        : key_ == "resources" ? Open::Resources
                                              : Open::None;
                if (open_ == Open::Tasks) tasks.restart();  // a repeated key: the last one counts
                if (open_ == Open::Resources) resources.restart();
            } else if (event == Event::array_end) {
                open_ = Open::None;
            }
            return true;
        }
        const bool item_done =
            event == Event::value || event == Event::object_end || event == Event::array_end;
        if (depth != 2 || open_ == Open::None || !item_done) return true;
        if (open_ == Open::Tasks)
            tasks.take(parsed);
        else
            resources.take(parsed);
        return false;
    }

private:
    enum class Open { None, Tasks, Resources };
    std::string key_;
    Open open_ = Open::None;
};

}  // namespace

int json_depth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (in_string) {
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                in_string = false;
        } else if (ch == '"') {
            in_string = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return deepest;
}

ExchangeBundle BackupReader::read(std::string_view text) const {
    if (json_depth(text) > kMaxDepth) throw ExchangeError(std::string(kInvalid) + ": 嵌套过深");
    BackupStream stream;
    json root;
    try {
        root = json::parse(text.begin(), text.end(),
                           [&stream](int depth, json::parse_event_t event, json& parsed) {
                               return stream.keep(depth, event, parsed);
                           });
    } catch (const json::exception&) {
        throw ExchangeError(std::string(kInvalid) + ": 不是有效的 JSON");
    }
    if (!root.is_object()) throw ExchangeError(kInvalid);
    if (const auto f = root.find("format"); f != root.end() && *f != kBackupFormat) {
        throw ExchangeError(std::string(kInvalid) + ": 不是本程序的备份");
    }
    if (const auto v = root.find("format_version");
        v != root.end() && (!v->is_number_integer() || v->get<std::int64_t>() > kBackupVersion)) {
        throw ExchangeError("备份文件的版本较新，请升级程序后再导入");
    }
    array_field(root, "resources", false);
    stream.resources.throw_fault();
    array_field(root, "tasks", true);
    stream.tasks.throw_fault();

    ExchangeBundle bundle{std::move(stream.tasks.items()), std::move(stream.resources.items())};
    if (bundle.tasks.empty() && bundle.resources.empty()) {
        throw ExchangeError("备份文件中没有可导入的任务");
    }
    const auto& resource_ids = stream.resources.keys();
    const auto& task_ids = stream.tasks.keys();
    for (auto& task : bundle.tasks) {
        if (task.assignee_key && !resource_ids.count(*task.assignee_key)) task.assignee_key.reset();
        std::vector<std::int64_t> kept;
        for (auto key : task.predecessors) {
            const bool known = task_ids.count(key) && key != task.key;
            if (known && std::find(kept.begin(), kept.end(), key) == kept.end())
                kept.push_back(key);
        }
        task.predecessors = std::move(kept);
    }
    return bundle;
}

}  // namespace gantt::exchange
