/*
 * Reads an iCalendar text and turns its all-day events into single calendar exceptions, each
 * marked as a working day or a day off. Folded lines are joined first, then each line is split
 * into name, parameters and value, and a small state machine gathers the fields of one event until
 * its END line. An error answers with a message and no exceptions, so a faulty event discards what
 * earlier ones gave. The days come out in event order, neither sorted nor merged.
 */
#include "schedule/IcsExceptions.h"

#include <algorithm>

namespace gantt::schedule {

namespace {

// A long holiday is a few weeks; anything longer is a broken file, not a plan.
constexpr int kMaxEventDays = 366;

// Content lines with folding undone: a line that starts with a space or a tab
// continues the one before it.
std::vector<std::string> unfold(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A continuation needs a line before it; on the very first line the blank is kept as
        // content.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            // Just the one folding character is dropped, so further blanks belong to the value.
            lines.back().append(line.substr(1));
        } else {
            lines.emplace_back(line);
        }
        at = end + 1;
    }
    return lines;
}

// `value` points into the string given to split, so that string must outlive it; the loop below
// meets this by splitting elements of `lines`.
struct ContentLine {
    std::string name;    // upper case, without parameters
    std::string params;  // upper case, ";"-separated, as written
    std::string_view value;
};

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return out;
}

// NAME;PARAM=...;PARAM="...:...":VALUE — the value starts at the first colon
// outside double quotes.
std::optional<ContentLine> split(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] != ':' || quoted) continue;
        const std::string_view head(line.data(), i);
        const std::size_t semicolon = head.find(';');
        ContentLine out{
            upper(head.substr(0, semicolon)),
            semicolon == std::string_view::npos ? std::string() : upper(head.substr(semicolon + 1)),
            std::string_view(line).substr(i + 1)};
        return out;
    }
    // No colon outside quotes means this is not a content line, and the caller skips it.
    return std::nullopt;
}

struct DateValue {
    Day day = 0;
    bool all_day = false;
};

// 20261001 (a date) or 20261001T090000[Z] (a date with a time of day).
std::optional<DateValue> parse_date(const ContentLine& line) {
    const std::string_view v = line.value;
    if (v.size() < 8) return std::nullopt;
    // Rewritten with dashes, 20261001 to 2026-10-01, so that parse_day does the checking of digits
    // and calendar.
    const std::string iso = std::string(v.substr(0, 4)) + "-" + std::string(v.substr(4, 2)) + "-" +
                            std::string(v.substr(6, 2));
    const std::optional<Day> day = parse_day(iso);
    if (!day) return std::nullopt;
    if (v.size() == 8) return DateValue{*day, true};
    // A longer value must have a T after the date and must not be declared a plain date. The two
    // tests match VALUE=DATE before a semicolon or at the end, so that VALUE=DATE-TIME is not
    // caught.
    if (v[8] != 'T' || line.params.find("VALUE=DATE;") != std::string::npos ||
        line.params.ends_with("VALUE=DATE")) {
        return std::nullopt;
    }
    return DateValue{*day, false};
}

bool says_working(std::string_view summary) {
    return summary.find("补班") != std::string_view::npos ||
           summary.find("上班") != std::string_view::npos;
}

}  // namespace

IcsExceptions parse_ics_exceptions(std::string_view text) {
    // Drops a UTF-8 byte order mark, which would otherwise make the header comparison fail.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::vector<std::string> lines = unfold(text);
    const auto first =
        std::find_if(lines.begin(), lines.end(), [](const auto& l) { return !l.empty(); });
    if (first == lines.end() || upper(*first) != "BEGIN:VCALENDAR") {
        return {{}, "不是 iCalendar 日历文件（.ics）"};
    }

    IcsExceptions out;
    bool in_event = false;
    int event_number = 0;
    std::optional<DateValue> start;
    std::optional<DateValue> end;
    std::string summary;
    bool bad_date = false;
    for (const std::string& raw : lines) {
        const std::optional<ContentLine> line = split(raw);
        if (!line) continue;
        // Resets what the previous event left behind; without it, an event with no DTEND or
        // SUMMARY would inherit the old one.
        if (line->name == "BEGIN" && upper(line->value) == "VEVENT") {
            in_event = true;
            ++event_number;
            start.reset();
            end.reset();
            summary.clear();
            bad_date = false;
        } else if (!in_event) {
            // Dates outside an event, such as the DTSTART of a time zone rule, are ignored.
            continue;
        } else if (line->name == "DTSTART" || line->name == "DTEND") {
            const std::optional<DateValue> value = parse_date(*line);
            // Only noted here and reported at the END line; the flag stays set even if a later
            // date in the event is readable.
            if (!value) bad_date = true;
            (line->name == "DTSTART" ? start : end) = value;
        } else if (line->name == "SUMMARY") {
            summary = line->value;
        } else if (line->name == "END" && upper(line->value) == "VEVENT") {
            in_event = false;
            if (bad_date || !start) {
                return {{}, "日历文件第 " + std::to_string(event_number) + " 个事件的日期无法识别"};
            }
            // An event with a time of day is a meeting rather than a day off, so it adds nothing,
            // though its dates had to be readable.
            if (!start->all_day) continue;
            // DTEND is the day after the last one: 20261001 to 20261008 covers 1 to 7 October,
            // seven exceptions. A missing end, or one not after the start, gives a single day.
            const Day last = end && end->day > start->day ? end->day - 1 : start->day;
            // The difference is one less than the number of days, so exactly 366 days still pass
            // and 367 do not.
            if (last - start->day >= kMaxEventDays) {
                return {{}, "日历文件第 " + std::to_string(event_number) + " 个事件跨度过长"};
            }
            for (Day day = start->day; day <= last; ++day) {
                out.exceptions.push_back({day, says_working(summary)});
            }
        }
    }
    return out;
}

}  // namespace gantt::schedule
