/*
 * Turns backup JSON into an ExchangeBundle and refuses malformed input with an ExchangeError.
 * BackupReader::read first bounds the nesting, then parses with a callback through which
 * BackupStream passes the elements of the two big arrays to an ItemList, which converts them while
 * the parser discards the JSON. What stays in the document is mainly the header, which is checked
 * before an item fault is thrown. References between items can be resolved only once all keys are
 * known, so that step, the cycle check and the scheduling settings come last.
 */
#include "BackupReader.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "ExchangeError.h"
#include "records/BackupFormat.h"
#include "records/RecordRules.h"
#include "records/TaskStatus.h"
#include "schedule/Day.h"

namespace gantt::exchange {
namespace {

using nlohmann::json;

const char* const kInvalid = "备份文件格式无效";

// Typed access to the fields of one JSON object, with `what_` named in each error message. For the
// optional readers a null field counts as absent. It keeps a reference to the item, so it must not
// outlive the parsed value.
class ItemReader {
public:
    ItemReader(const json& item, std::string what) : item_(item), what_(std::move(what)) {
        if (!item_.is_object()) fail("不是对象");
    }

    // Being noreturn lets callers dereference right after a failed check, as id() and text() do,
    // without a fallback branch.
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

// Only the id, the name and both dates are required; an absent or null field leaves the
// ExchangeTask default in place, so progress stays 0. Keys of other tasks are taken as they stand,
// since their targets may come later in the file; read() resolves them afterwards.
ExchangeTask read_task(const json& item, size_t index) {
    const ItemReader r(item, "第 " + std::to_string(index + 1) + " 个任务");
    ExchangeTask task;
    task.key = r.id("id");
    task.name = r.text("name");
    if (is_blank(task.name)) r.fail("名称不能为空");
    task.start_date = r.date("start_date");
    task.end_date = r.date("end_date");
    if (const json* p = r.find("progress")) {
        // The range is tested on the 64-bit value, so a number too large for int is refused before
        // the narrowing get<int>() below.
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
    // The links give each of those predecessors its kind.
    if (const json* links = r.find("links")) {
        if (!links->is_array()) r.fail("links 应为数组");
        // Gives every predecessor a default kind, which those without a link entry keep. Position
        // i in one vector belongs to position i in the other.
        task.predecessor_kinds.resize(task.predecessors.size());
        for (const auto& link : *links) {
            const ItemReader l(link, "第 " + std::to_string(index + 1) + " 个任务的前置任务");
            const auto at = std::find(task.predecessors.begin(), task.predecessors.end(),
                                      l.id("predecessor_id"));
            schedule::LinkKind kind;
            if (auto type = l.optional_text("type")) {
                const auto parsed = schedule::parse_link_type(*type);
                if (!parsed) l.fail("类型无效「" + *type + "」");
                kind.type = *parsed;
            }
            if (const json* lag = l.find("lag")) {
                if (!lag->is_number_integer() ||
                    std::abs(lag->get<std::int64_t>()) > schedule::kMaxLag) {
                    l.fail("lag 应为 -9999 到 9999 的整数");
                }
                kind.lag = lag->get<int>();
            }
            // A link to an id that `dependencies` does not list is ignored, though its type and
            // lag were still checked. With dependencies [4, 9], a link for 9 fills slot 1. An id
            // listed twice gets its kind at the first occurrence, the one read() keeps.
            if (at != task.predecessors.end()) {
                task.predecessor_kinds[static_cast<std::size_t>(at - task.predecessors.begin())] =
                    kind;
            }
        }
    }
    if (const json* m = r.find("manual")) {
        if (!m->is_boolean()) r.fail("manual 应为 true 或 false");
        task.manual = m->get<bool>();
    }
    if (r.find("not_before")) task.not_before = r.date("not_before");
    task.parent_key = r.optional_id("parent_id");
    if (const json* p = r.find("position")) {
        // The upper limit also keeps the value within int for the conversion below.
        if (!p->is_number_integer() || p->get<std::int64_t>() < 0 ||
            p->get<std::int64_t>() > 100'000'000) {
            r.fail("position 应为非负整数");
        }
        task.position = p->get<int>();
    }
    return task;
}

// The calendar and switch of a backup's project, when it carries them.
std::optional<ExchangeScheduling> read_scheduling(const json& root) {
    const auto calendar = root.find("calendar");
    const auto project = root.find("project");
    const json* on =
        project != root.end() && project->is_object() && project->contains("auto_schedule")
            ? &project->at("auto_schedule")
            : nullptr;
    // Having neither a calendar nor a switch gives nullopt, which stays distinct from settings
    // that happen to equal the defaults.
    if ((calendar == root.end() || calendar->is_null()) && !on) return std::nullopt;
    const auto fail = [](const std::string& problem) -> void {
        throw ExchangeError(std::string(kInvalid) + ": " + problem);
    };
    ExchangeScheduling scheduling;
    if (on) {
        if (!on->is_boolean()) fail("auto_schedule 应为 true 或 false");
        scheduling.auto_schedule = on->get<bool>();
    }
    if (calendar == root.end() || calendar->is_null()) return scheduling;
    const ItemReader c(*calendar, "的工作日历");
    if (const json* weekdays = c.find("working_weekdays")) {
        if (!weekdays->is_array()) c.fail("working_weekdays 应为 1 到 7 的整数数组");
        // Clears the default before the listed days are added. Day w sets bit w - 1, so [1, 3, 5]
        // gives 1 + 4 + 16 = 21; a repeated day changes nothing, and an empty list leaves 0, which
        // is refused below.
        scheduling.working_weekdays = 0;
        for (const auto& w : *weekdays) {
            if (!w.is_number_integer() || w.get<std::int64_t>() < 1 || w.get<std::int64_t>() > 7) {
                c.fail("working_weekdays 应为 1 到 7 的整数数组");
            }
            scheduling.working_weekdays |= static_cast<std::uint8_t>(1 << (w.get<int>() - 1));
        }
        if (scheduling.working_weekdays == 0) c.fail("至少需要一个工作日");
    }
    if (const json* exceptions = c.find("exceptions")) {
        if (!exceptions->is_array()) c.fail("exceptions 应为数组");
        std::set<schedule::Day> seen;
        for (const auto& item : *exceptions) {
            const ItemReader e(item, "的工作日历例外日期");
            const std::string text = e.date("date");
            const json* working = e.find("working");
            if (!working || !working->is_boolean()) e.fail("working 应为 true 或 false");
            // The dereference relies on date() having accepted the text already.
            const schedule::Day day = *schedule::parse_day(text);
            if (!seen.insert(day).second) e.fail("日期重复「" + text + "」");
            scheduling.exceptions.push_back({day, working->get<bool>()});
        }
        // The file may list the days in any order; the result is ascending, and the set above has
        // ruled out duplicates.
        std::sort(scheduling.exceptions.begin(), scheduling.exceptions.end(),
                  [](const auto& a, const auto& b) { return a.day < b.day; });
    }
    return scheduling;
}

const json& array_field(const json& root, const char* field, bool required) {
    // Static, so that the returned reference stays valid after the call; otherwise the result
    // refers into `root`.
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

    // Forgets the items, keys and fault of an earlier array under the same key, so a fault there
    // does not count once a later array replaces it.
    void restart() {
        items_.clear();
        keys_.clear();
        fault_.reset();
    }

    // Elements after the first fault are skipped, so the stored count is also the element's
    // 0-based index: with two items stored, the next error names item 3. Catching the error here
    // lets parsing go on to header fields that follow the list.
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

    // The result tells the parser whether to keep the value. Keys of the root object and the start
    // and end of their arrays arrive at depth 1; an element of such an array ends at depth 2. For
    // {"tasks":[{"id":1}]} the key sets key_, array_start opens Tasks, and object_end at depth 2
    // hands the object over and drops it, leaving an empty array in the document.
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
        // Start events must return true, or the parser would discard the element before reading
        // its contents. A scalar or nested array also counts as done, so that ItemReader can
        // refuse it as not an object.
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

// A chain of parents that returns to where it started cannot be stored.
void refuse_parent_cycles(const std::vector<ExchangeTask>& tasks) {
    std::map<std::int64_t, std::int64_t> parent_of;
    for (const auto& task : tasks) {
        if (task.parent_key) parent_of.emplace(task.key, *task.parent_key);
    }
    // Keys whose chain of parents is known to end. A walk stops on reaching one, so shared
    // ancestors are not climbed again for each child.
    std::set<std::int64_t> reaches_top;
    for (const auto& task : tasks) {
        std::set<std::int64_t> chain;
        for (auto at = task.key; !reaches_top.count(at);) {
            // A key met twice in one walk closes a cycle: with 1 under 2, 2 under 3 and 3 under 1,
            // the walk from 1 inserts 1, 2 and 3, then fails on the second 1.
            if (!chain.insert(at).second) {
                throw ExchangeError(std::string(kInvalid) + ": 任务层级形成循环");
            }
            const auto up = parent_of.find(at);
            if (up == parent_of.end()) break;
            at = up->second;
        }
        reaches_top.insert(chain.begin(), chain.end());
    }
}

}  // namespace

// Counts brackets in one pass without recursion, so it can run on text that is not valid JSON; the
// two bracket kinds are not matched to each other. {"a":[1,{"b":2}]} gives 3, a lone scalar 0.
int json_depth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (in_string) {
            // Skips the escaped character, so an escaped quote does not end the string.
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
    // Must come before the parse, so that text nested too deeply never builds a tree.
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
    // A missing format or version is accepted; the checks apply only when the field is present.
    if (const auto f = root.find("format"); f != root.end() && *f != kBackupFormat) {
        throw ExchangeError(std::string(kInvalid) + ": 不是本程序的备份");
    }
    if (const auto v = root.find("format_version");
        v != root.end() && (!v->is_number_integer() || v->get<std::int64_t>() > kBackupVersion)) {
        throw ExchangeError("备份文件的版本较新，请升级程序后再导入");
    }
    // The elements are no longer in `root`, so these calls only check presence and type; the items
    // themselves sit in `stream`.
    array_field(root, "resources", false);
    stream.resources.throw_fault();
    array_field(root, "tasks", true);
    stream.tasks.throw_fault();

    ExchangeBundle bundle{std::move(stream.tasks.items()), std::move(stream.resources.items())};
    if (bundle.tasks.empty() && bundle.resources.empty()) {
        throw ExchangeError("备份文件中没有可导入的任务");
    }
    // The key sets are separate from the item vectors moved out above, so they can still be used
    // here.
    const auto& resource_ids = stream.resources.keys();
    const auto& task_ids = stream.tasks.keys();
    for (auto& task : bundle.tasks) {
        if (task.assignee_key && !resource_ids.count(*task.assignee_key)) task.assignee_key.reset();
        std::vector<std::int64_t> kept;
        std::vector<schedule::LinkKind> kinds;
        // Keeps each known predecessor once, in file order, and copies its kind in step so both
        // vectors stay aligned. For task 7 with dependencies [3, 3, 7, 99] and no task 99, only
        // the first 3 and its kind remain.
        for (std::size_t i = 0; i < task.predecessors.size(); ++i) {
            const auto key = task.predecessors[i];
            const bool known = task_ids.count(key) && key != task.key;
            if (known && std::find(kept.begin(), kept.end(), key) == kept.end()) {
                kept.push_back(key);
                kinds.push_back(schedule::link_kind(task.predecessor_kinds, i));
            }
        }
        task.predecessors = std::move(kept);
        task.predecessor_kinds = std::move(kinds);
        // A task that is its own parent moves to the top level here, so the cycle check below
        // meets only longer loops.
        if (task.parent_key &&
            (!task_ids.count(*task.parent_key) || *task.parent_key == task.key)) {
            task.parent_key.reset();
        }
    }
    refuse_parent_cycles(bundle.tasks);
    bundle.scheduling = read_scheduling(root);
    return bundle;
}

}  // namespace gantt::exchange
