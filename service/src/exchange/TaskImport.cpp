/*
 * Turns a parsed sheet into tasks in two passes, so that a row may refer to one further down.
 * read() finds the header row, has the constructor map fields to column indexes, and builds a task
 * from each non-blank row below. Once all keys are known, link_predecessors() resolves references,
 * and build_outline() then derives parents from the levels. Both take tasks and rows as parallel
 * vectors, rows[i] being the source of tasks[i], so that their errors can name the sheet row. The
 * first fault throws, and no partial list is returned.
 */
#include "TaskImport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "CalendarDate.h"
#include "ExchangeError.h"
#include "Utf8.h"
#include "XlsxTaskWriter.h"
#include "records/RecordRules.h"
#include "records/TaskStatus.h"

namespace gantt::exchange {
namespace {

// Marks a field whose header was not found. It must lie outside the real indexes, which start at
// 0.
constexpr int kNoColumn = -1;
constexpr size_t kShownValueChars = 40;
constexpr size_t kHeaderSearchRows = 10;

// Indexed by TaskColumn: entry i must be the header of field i, because fail() and the constructor
// convert between the two by position alone.
const std::vector<std::string>& column_names() {
    return XlsxTaskWriter::header();
}

[[noreturn]] void fail(int row, TaskImport::Field field, const std::string& problem) {
    throw ExchangeError("第 " + std::to_string(row) + " 行「" + column_names()[field] +
                        "」: " + problem);
}

std::string quoted_value(std::string_view value) {
    return "「" + truncate_code_points(value, kShownValueChars) + "」";
}

// Whole values print without a fraction (3.0 gives "3"), so a numeric cell compares equal to the
// same digits typed as text. The 1e15 bound keeps the cast within long long; larger or fractional
// values use 15 significant digits.
std::string number_text(double value) {
    char buf[32];
    if (std::floor(value) == value && std::fabs(value) < 1e15) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(buf, sizeof buf, "%.15g", value);
    }
    return buf;
}

// The cell as text, exactly as it stands (numbers written without a trailing .0).
std::string cell_text(const SheetCell* cell) {
    // An absent cell reads as empty text, so callers of optional fields need no null check of
    // their own.
    if (!cell) return {};
    return cell->kind == SheetCell::Kind::Number ? number_text(cell->number) : cell->text;
}

// The cell must not be null. Numeric cells may give a negative result, while text may hold digits
// alone, so "-3" as text gives nothing but -3 as a number passes; callers still check the lower
// bound.
std::optional<long long> whole_number(const SheetCell* cell) {
    if (cell->kind == SheetCell::Kind::Number) {
        if (std::floor(cell->number) != cell->number || std::fabs(cell->number) > 1e15) {
            return std::nullopt;
        }
        return static_cast<long long>(cell->number);
    }
    const std::string_view text = trim(cell->text);
    // At most 15 digits, so the std::stoll below cannot overflow.
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(std::string(text));
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    // Goes through unsigned char because std::tolower is undefined for negative values, which the
    // bytes of Chinese text may be where char is signed.
    for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Splits "1、3, 4;5 6" into its pieces.
std::vector<std::string> split_list(std::string_view text) {
    // Some separators take several bytes, hence the comparison by substring and the step by
    // sep.size(). A space separates too, so "3FS +2" falls apart into "3FS" and "+2".
    static const std::vector<std::string_view> kSeparators{"、", "，", "；", ",", ";", " ", "\t"};
    std::vector<std::string> pieces;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        bool separated = false;
        for (auto sep : kSeparators) {
            if (text.substr(i, sep.size()) == sep) {
                // Runs of separators yield no empty pieces: "3，，5" gives "3" and "5".
                if (!current.empty()) pieces.push_back(std::move(current));
                current.clear();
                i += sep.size();
                separated = true;
                break;
            }
        }
        if (!separated) current += text[i++];
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

}  // namespace

bool TaskImport::is_known_header(std::string_view text) {
    const auto& names = column_names();
    return std::find(names.begin(), names.end(), trim(text)) != names.end();
}

// Maps each known field to the column where its header stands. Unknown headers are skipped, so
// they may repeat freely, but a known one may appear once, as otherwise it would be unclear which
// column to read.
TaskImport::TaskImport(const SheetRow& header) {
    columns_.fill(kNoColumn);
    const auto& names = column_names();
    for (const auto& [col, cell] : header.cells) {
        const std::string text = cell_text(&cell);
        const auto it = std::find(names.begin(), names.end(), trim(text));
        if (it == names.end()) continue;
        const auto field = static_cast<size_t>(it - names.begin());
        if (columns_[field] != kNoColumn) throw ExchangeError("表头中的列「" + *it + "」重复");
        columns_[field] = col;
    }
    for (Field required : {kName, kStart, kEnd}) {
        if (columns_[required] == kNoColumn) {
            throw ExchangeError("缺少必需的列「" + names[required] + "」");
        }
    }
}

// Validates one row by itself; rules that need other rows are left to the later passes. Optional
// fields are assigned only when the row holds a value, and otherwise keep the defaults of
// ExchangeTask.
ExchangeTask TaskImport::task_from(const SheetRow& row, std::int64_t position) const {
    auto cell = [&](Field f) -> const SheetCell* {
        return columns_[f] == kNoColumn ? nullptr : row.at(columns_[f]);
    };
    auto text = [&](Field f) { return cell_text(cell(f)); };
    const int r = row.number;
    ExchangeTask task;

    // Without an ordinal the task is keyed by its place among the non-blank rows, from 1. Such a
    // key can collide with an ordinal given elsewhere: if the second task has none and another row
    // says 2, link_predecessors() reports a duplicate.
    task.key = position;
    if (const SheetCell* c = cell(kOrdinal)) {
        const auto n = whole_number(c);
        if (!n || *n < 1) fail(r, kOrdinal, "应为正整数，而不是" + quoted_value(cell_text(c)));
        task.key = *n;
    }

    // The name is kept exactly as typed, including outer spaces; only a wholly blank one is
    // refused.
    task.name = text(kName);
    if (is_blank(task.name)) fail(r, kName, "不能为空");

    for (Field f : {kStart, kEnd}) {
        const SheetCell* c = cell(f);
        if (!c) fail(r, f, "不能为空");
        // Stays empty for a plain number, so 45000 in a cell without a date format is refused
        // rather than guessed to be a day. Date cells already hold ISO text, while typed text goes
        // through the looser parser.
        std::optional<CalendarDate> day;
        if (c->kind == SheetCell::Kind::Date) day = CalendarDate::parse_iso(c->text);
        if (c->kind == SheetCell::Kind::Text) day = CalendarDate::parse_loose(trim(c->text));
        if (!day) fail(r, f, "不是有效日期" + quoted_value(cell_text(c)));
        (f == kStart ? task.start_date : task.end_date) = day->iso();
    }
    if (ends_before_start(task.start_date, task.end_date)) {
        fail(r, kEnd, std::string(kEndsBeforeStart));
    }

    if (const SheetCell* c = cell(kProgress)) {
        std::optional<long long> n;
        if (c->kind == SheetCell::Kind::Text) {
            std::string_view t = trim(c->text);
            // "50 %" loses its sign here and its inner space in whole_number(), giving 50. The
            // error below still quotes the original cell.
            if (!t.empty() && t.back() == '%') t.remove_suffix(1);
            const SheetCell stripped = SheetCell::of_text(std::string(t));
            n = whole_number(&stripped);
        } else {
            n = whole_number(c);
        }
        if (!n || !is_progress(*n))
            fail(r, kProgress, "应为 0 到 100 的整数，而不是" + quoted_value(cell_text(c)));
        task.progress = static_cast<int>(*n);
    }

    // trim() returns a view into the temporary from text(), so the result is copied into a string
    // before that temporary ends. The same holds for the assignee and colour below.
    if (const std::string s{trim(text(kStatus))}; !s.empty()) {
        const auto status = status_from_text(s);
        if (!status)
            fail(r, kStatus,
                 "无法识别的状态" + quoted_value(s) + "，应为待启动、推进中、已闭环或已逾期");
        task.status = *status;
    }

    if (const std::string a{trim(text(kAssignee))}; !a.empty()) task.assignee_name = a;

    // Lower-casing also covers boolean cells, which XlsxReader delivers as "TRUE" and "FALSE", and
    // a numeric 1 or 0 arrives here as "1" or "0".
    if (const std::string m = lower_ascii(trim(text(kMilestone))); !m.empty()) {
        if (m == "是" || m == "true" || m == "1" || m == "yes")
            task.is_milestone = true;
        else if (m == "否" || m == "false" || m == "0" || m == "no")
            task.is_milestone = false;
        else
            fail(r, kMilestone, "应为“是”或“否”，而不是" + quoted_value(m));
    }

    // Not trimmed, since leading spaces and line breaks may be part of the note.
    if (const std::string notes = text(kNotes); !notes.empty()) task.notes = notes;

    if (const std::string c{trim(text(kColor))}; !c.empty()) {
        if (!is_colour(c)) fail(r, kColor, "不是有效颜色" + quoted_value(c) + "，应为 #rrggbb");
        task.color = c;
    }

    // A row added by hand with its level left blank stands at the top.
    if (const SheetCell* c = cell(kOutlineLevel); c && !trim(cell_text(c)).empty()) {
        // A level beyond int is clamped below instead of wrapping to a small, plausible one;
        // build_outline() then refuses it as a jump.
        const auto n = whole_number(c);
        if (!n || *n < 1)
            fail(r, kOutlineLevel, "应为不小于 1 的整数，而不是" + quoted_value(cell_text(c)));
        // Deeper than the rows above allow is refused once the tree is built.
        task.outline_level = static_cast<int>(std::min<long long>(*n, INT_MAX));
    }
    return task;
}

void TaskImport::build_outline(std::vector<ExchangeTask>& tasks,
                               const std::vector<const SheetRow*>& rows) const {
    // Without the column the tasks keep the parent and position they were created with.
    if (columns_[kOutlineLevel] == kNoColumn) return;
    // The last task seen at each level, and how many children it has so far;
    // the top of the tree is level 0.
    struct Open {
        std::optional<std::int64_t> key;
        int children = 0;
    };
    // A stack indexed by level: open[0] is the root and open[n] the latest task at level n. Levels
    // 1, 2, 2, 1 give the second and third tasks the first as parent, at positions 0 and 1, and
    // put the fourth back under the root at position 1.
    std::vector<Open> open{{std::nullopt, 0}};
    for (size_t i = 0; i < tasks.size(); ++i) {
        ExchangeTask& task = tasks[i];
        const int above = static_cast<int>(open.size()) - 1;
        // Refusing jumps means the resize below can only shrink the stack or leave it as it is, so
        // no made-up ancestors appear.
        if (task.outline_level > above + 1) {
            const int r = rows[i]->number;
            if (i == 0)
                fail(r, kOutlineLevel,
                     "第一个任务应为 1 级，而不是 " + std::to_string(task.outline_level) + " 级");
            fail(r, kOutlineLevel,
                 "从上一行的 " + std::to_string(above) + " 级跳到 " +
                     std::to_string(task.outline_level) + " 级，每行最多比上一行深一级");
        }
        // Keeps levels 0 to outline_level - 1, which closes the deeper branches and leaves the
        // parent on top.
        open.resize(static_cast<size_t>(task.outline_level));
        Open& parent = open.back();
        task.parent_key = parent.key;
        // Must come before the push_back, which may reallocate and leave `parent` dangling.
        task.position = parent.children++;
        open.push_back({task.key, 0});
    }
}

void TaskImport::link_predecessors(std::vector<ExchangeTask>& tasks,
                                   const std::vector<const SheetRow*>& rows) const {
    // Filled completely before any reference is looked up, so predecessors may stand below their
    // successors. The duplicate check runs even when the sheet has no predecessor column, because
    // keys must identify tasks either way.
    std::unordered_map<std::int64_t, size_t> by_key;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const auto [it, fresh] = by_key.emplace(tasks[i].key, i);
        if (!fresh) {
            fail(rows[i]->number, kOrdinal,
                 "序号 " + std::to_string(tasks[i].key) + " 与第 " +
                     std::to_string(rows[it->second]->number) + " 行重复");
        }
    }
    if (columns_[kPredecessors] == kNoColumn) return;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const SheetCell* c = rows[i]->at(columns_[kPredecessors]);
        if (!c) continue;
        const int r = rows[i]->number;
        for (const auto& piece : split_list(cell_text(c))) {
            // A plain 序号, or one with a link type and lag: 3FS+2, 5SS-1.
            const SheetCell token = SheetCell::of_text(piece);
            std::optional<schedule::LinkText> link;
            if (const auto key = whole_number(&token)) {
                // A bare ordinal sets the task alone; type and lag keep the defaults of LinkText.
                link = schedule::LinkText{*key};
            } else {
                link = schedule::parse_link_text(piece);
            }
            if (!link) {
                fail(r, kPredecessors,
                     "应为以“、”分隔的序号（可带类型与间隔，如 3FS+2），而不是" +
                         quoted_value(piece));
            }
            const std::string key_text = std::to_string(link->task);
            if (!by_key.count(link->task))
                fail(r, kPredecessors, "序号 " + key_text + " 不在文件中");
            if (link->task == tasks[i].key) fail(r, kPredecessors, "任务不能以自身为前置任务");
            auto& preds = tasks[i].predecessors;
            // The first mention wins: for "3SS、3FS" the second piece is dropped, whatever its
            // type.
            if (std::find(preds.begin(), preds.end(), link->task) != preds.end()) continue;
            preds.push_back(link->task);
            // Keeps the kinds parallel to the predecessors, entry for entry: with two predecessors
            // the list is brought to one entry, and the push makes it two.
            tasks[i].predecessor_kinds.resize(preds.size() - 1);
            tasks[i].predecessor_kinds.push_back({link->type, link->lag});
        }
    }
}

std::vector<ExchangeTask> TaskImport::read(const SheetTable& table) {
    // A row without cells counts as blank too, while a number or date makes it a task row. Blank
    // rows are skipped and use up no position.
    auto blank = [](const SheetRow& row) {
        return std::all_of(row.cells.begin(), row.cells.end(), [](const auto& c) {
            return c.second.kind == SheetCell::Kind::Text && trim(c.second.text).empty();
        });
    };
    // The header is the first row naming a known column; a title may stand above it.
    size_t header = 0;
    for (size_t i = 0; i < std::min<size_t>(table.rows.size(), kHeaderSearchRows); ++i) {
        const auto& cells = table.rows[i].cells;
        if (std::any_of(cells.begin(), cells.end(),
                        [](const auto& c) { return is_known_header(cell_text(&c.second)); })) {
            header = i;
            break;
        }
    }
    // Must precede the access to rows[header]. If the search found nothing, header is still 0 and
    // the constructor reports the missing column.
    if (table.rows.empty()) throw ExchangeError("文件中没有内容");
    const TaskImport import(table.rows[header]);
    std::vector<ExchangeTask> tasks;
    std::vector<const SheetRow*> rows;
    for (size_t i = header + 1; i < table.rows.size(); ++i) {
        if (blank(table.rows[i])) continue;
        tasks.push_back(
            import.task_from(table.rows[i], static_cast<std::int64_t>(tasks.size() + 1)));
        // Points into `table`, which is const and outlives both passes, so the addresses stay
        // valid.
        rows.push_back(&table.rows[i]);
    }
    if (tasks.empty()) throw ExchangeError("文件中没有可导入的任务");
    import.link_predecessors(tasks, rows);
    import.build_outline(tasks, rows);
    return tasks;
}

}  // namespace gantt::exchange
