/*
 * Turns a list of tasks into the bytes of an xlsx workbook with libxlsxwriter, by way of a
 * temporary file. XlsxTaskWriter::write opens the workbook on that file, has a SheetFiller write
 * the header in row 0 and one task in each row below, then closes the workbook and reads the file
 * back. While writing, the filler notes the widest content of each column, so the columns can only
 * be sized after the last row. Library errors that pass through check leave as ExchangeError.
 */
#include "XlsxTaskWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <memory>

#include "CalendarDate.h"
#include "ExchangeError.h"
#include "TaskColumn.h"
#include "TempFile.h"
#include "Utf8.h"
#include "records/TaskStatus.h"

namespace gantt::exchange {
namespace {

constexpr size_t kMaxCellChars = 32767;  // the spreadsheet limit for one cell
constexpr double kMinWidth = 8;
constexpr double kMaxWidth = 60;

// Runs only when an exception leaves write before the workbook is released. The result of closing
// is dropped then, as another error is already on its way.
struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const { workbook_close(wb); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

void check(lxw_error err) {
    if (err != LXW_NO_ERROR) {
        throw ExchangeError(std::string("生成表格失败: ") + lxw_strerror(err), 500);
    }
}

// Borrows the sheet and creates its formats inside the workbook, which frees them all when it
// closes. A filler must therefore not be used after that.
class SheetFiller {
public:
    SheetFiller(lxw_workbook* wb, lxw_worksheet* ws) : ws_(ws) {
        header_ = workbook_add_format(wb);
        format_set_bold(header_);
        format_set_font_color(header_, LXW_COLOR_WHITE);
        format_set_bg_color(header_, 0x4F46E5);
        format_set_pattern(header_, LXW_PATTERN_SOLID);
        format_set_align(header_, LXW_ALIGN_CENTER);
        format_set_align(header_, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(header_, LXW_BORDER_THIN);
        date_ = workbook_add_format(wb);
        format_set_num_format(date_, "yyyy-mm-dd");
        format_set_align(date_, LXW_ALIGN_LEFT);
        widths_.fill(0);
    }

    // The names are taken by position, so there must be at least kTaskColumnCount of them, in the
    // order of the column constants that task_row writes to.
    void header_row(const std::vector<std::string>& names) {
        for (lxw_col_t c = 0; c < kTaskColumnCount; ++c) text(0, c, names[c], header_);
    }

    void task_row(lxw_row_t row, const ExchangeTask& t) {
        number(row, kOrdinal, static_cast<double>(t.key));
        text(row, kName, t.name);
        date(row, kStart, t.start_date);
        date(row, kEnd, t.end_date);
        number(row, kProgress, t.progress);
        text(row, kStatus, status_label(t.status));
        // A missing optional field writes no cell at all, so the column stays blank for that task.
        if (t.assignee_name) text(row, kAssignee, *t.assignee_name);
        text(row, kMilestone, t.is_milestone ? "是" : "否");
        if (!t.predecessors.empty())
            text(row, kPredecessors, join_predecessors(t.predecessors, t.predecessor_kinds));
        if (t.notes) text(row, kNotes, *t.notes);
        if (t.color) text(row, kColor, *t.color);
        number(row, kOutlineLevel, t.outline_level);
        text(row, kWbs, t.wbs);
    }

    // Call this after all rows. Two characters of margin are added before clamping: a widest
    // content of 10 gives 12, 3 gives 5 and is raised to 8, and 70 gives 72 and is cut to 60.
    void size_columns_and_freeze() {
        for (lxw_col_t c = 0; c < kTaskColumnCount; ++c) {
            const double width = std::clamp(widths_[c] + 2, kMinWidth, kMaxWidth);
            check(worksheet_set_column(ws_, c, c, width, nullptr));
        }
        // Row 0, the header, stays in view while the tasks scroll.
        worksheet_freeze_panes(ws_, 1, 0);
    }

private:
    void note_width(lxw_col_t col, size_t width) {
        widths_[col] = std::max(widths_[col], static_cast<double>(width));
    }

    // Always a string cell: text such as "=HYPERLINK(...)" must never become a formula.
    void text(lxw_row_t row, lxw_col_t col, const std::string& value,
              lxw_format* format = nullptr) {
        if (value.empty()) return;
        // The library refuses longer strings with an error, which check would turn into a failed
        // export. Cutting first loses the tail of one cell instead, and the width is measured on
        // what is really written.
        const std::string cell = truncate_code_points(value, kMaxCellChars);
        check(worksheet_write_string(ws_, row, col, cell.c_str(), format));
        note_width(col, display_width(cell));
    }

    // The width counts the whole part only, with a minus sign if there is one: 12.5 counts as 2
    // characters.
    void number(lxw_row_t row, lxw_col_t col, double value) {
        check(worksheet_write_number(ws_, row, col, value, nullptr));
        note_width(col, std::to_string(static_cast<long long>(value)).size());
    }

    // A date that parses becomes a real date cell, shown through the date_ format and 10
    // characters wide. Other text is kept as it stands in a string cell rather than failing the
    // export.
    void date(lxw_row_t row, lxw_col_t col, const std::string& iso) {
        const auto day = CalendarDate::parse_iso(iso);
        if (!day) return text(row, col, iso);
        lxw_datetime dt{day->year, day->month, day->day, 0, 0, 0};
        check(worksheet_write_datetime(ws_, row, col, &dt, date_));
        note_width(col, 10);
    }

    lxw_worksheet* ws_;
    lxw_format* header_;
    lxw_format* date_;
    std::array<double, kTaskColumnCount> widths_;
};

}  // namespace

const std::vector<std::string>& XlsxTaskWriter::header() {
    static const std::vector<std::string> kHeader{
        "序号",   "任务名称", "开始日期", "结束日期", "进度",     "状态", "负责人",
        "里程碑", "前置任务", "备注",     "颜色",     "大纲级别", "WBS"};
    return kHeader;
}

// Keys and kinds are matched by index. The kinds may be left out altogether, so they are looked up
// through link_kind and not by indexing the vector.
std::string join_predecessors(const std::vector<std::int64_t>& keys,
                              const std::vector<schedule::LinkKind>& kinds) {
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) out += "、";
        const schedule::LinkKind kind = schedule::link_kind(kinds, i);
        out += schedule::format_link_text({keys[i], kind.type, kind.lag});
    }
    return out;
}

std::string XlsxTaskWriter::write(const std::vector<ExchangeTask>& tasks) const {
    // The header takes one of the sheet's LXW_ROW_MAX rows, so the task count must stay below that
    // number, not just reach it.
    if (tasks.size() >= LXW_ROW_MAX) throw ExchangeError("任务过多，无法导出到一个工作表");
    // Declared outside the block so that it outlives the workbook, which still writes to this path
    // when it closes during an exception.
    TempFile file(".xlsx");
    {
        WorkbookPtr wb(workbook_new(file.path().c_str()));
        if (!wb) throw ExchangeError("生成表格失败", 500);
        lxw_worksheet* ws = workbook_add_worksheet(wb.get(), "任务");
        if (!ws) throw ExchangeError("生成表格失败", 500);
        SheetFiller filler(wb.get(), ws);
        filler.header_row(header());
        lxw_row_t row = 1;
        for (const auto& task : tasks) filler.task_row(row++, task);
        filler.size_columns_and_freeze();
        // Closing is what writes the file, so it must come before read_all, and its error must be
        // checked. Releasing the pointer first keeps the deleter from closing the workbook a
        // second time.
        const lxw_error err = workbook_close(wb.release());
        check(err);
    }
    return file.read_all();
}

}  // namespace gantt::exchange
