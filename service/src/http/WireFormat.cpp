/*
 * Turns stored records into the JSON the API sends. Small records become json values that the
 * library dumps later, while tasks, resource lists and baselines are written straight as text. The
 * task writers are templates over their output: a std::string, or a Cursor that writes into
 * TaskArrayText's fixed buffer without checks. That makes text_bound the guard for the buffer:
 * add() compares it with the room left, flushes when short, and sends a task too large for the
 * buffer directly to the string. Calls run from the constructor through add() to a single take().
 */
#include "http/WireFormat.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "schedule/Day.h"

namespace gantt {

namespace {

using nlohmann::json;

json optional_json(const std::optional<std::string>& value) {
    return value ? json(*value) : json(nullptr);
}

// Whether any of the eight bytes in `word` is a control character, a quote or
// a backslash (bytes of 0x80 and above never are).
constexpr bool needs_escape(std::uint64_t word) {
    // Subtracting makes a byte that is too small borrow, which sets its top bit, and `& ~word`
    // drops bytes whose top bit was set before. For 0x0a, 0x0a - 0x20 gives 0xea, a hit. XOR turns
    // the sought character into zero, and 0 - 1 gives 0xff, also a hit. A borrow can mark the next
    // byte wrongly, but only when the word already holds a hit, so the answer for the whole word
    // is right.
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    return (((word - 0x20 * kOnes) & ~word & kHighs) | has_zero(word ^ ('"' * kOnes)) |
            has_zero(word ^ ('\\' * kOnes))) != 0;
}

// JSON text of a string. Stored text is valid UTF-8 (bodies are parsed as
// JSON), so only quotes, backslashes and control characters need escapes;
// the runs between them are copied whole.
template <typename Out>
void append_string(Out& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Most text needs no escape at all: pass it eight bytes at a time.
        std::uint64_t word;
        // Skipped words stay part of the current run, because `run` does not move. A word with a
        // hit leaves `i` at its start; the code below then passes single bytes until it reaches
        // the one to escape.
        while (value.size() - i >= sizeof word) {
            std::memcpy(&word, value.data() + i, sizeof word);
            if (needs_escape(word)) break;
            i += sizeof word;
        }
        if (i == value.size()) break;
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Copy the clean run first, then the escape. For a"b, the quote at index 1 writes a, then
        // \", and sets `run` to 2; the b follows after the loop.
        out.append(value.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
        }
    }
    out.append(value.data() + run, value.size() - run);
    out += '"';
}

// Whether `value` is well-formed UTF-8 with nothing JSON needs escaped, so that
// the library would write it unchanged between quotes.
bool is_plain_text(std::string_view value) {
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    const auto* const end = p + value.size();
    // `p` stands on a lead byte that needs `count` more bytes. The second byte has its own range,
    // since some lead bytes narrow it; the others may be 0x80 to 0xbf. `p` moves past the sequence
    // only on success, and a sequence cut off by the end fails.
    const auto continuation = [&](int count, unsigned char low, unsigned char high) {
        if (end - p <= count || p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= count; ++i) {
            if (p[i] < 0x80 || p[i] > 0xbf) return false;
        }
        p += count + 1;
        return true;
    };
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == '"' || c == '\\') return false;
            ++p;
        } else if (c >= 0xc2 && c <= 0xdf) {
            if (!continuation(1, 0x80, 0xbf)) return false;
        } else if (c == 0xe0) {
            // After 0xe0 a second byte below 0xa0 would be an overlong form of a shorter sequence;
            // 0xf0 has the same rule with 0x90.
            if (!continuation(2, 0xa0, 0xbf)) return false;
        } else if (c == 0xed) {
            // Second bytes from 0xa0 on would encode UTF-16 surrogates, which UTF-8 excludes.
            if (!continuation(2, 0x80, 0x9f)) return false;
        } else if (c >= 0xe1 && c <= 0xef) {
            if (!continuation(2, 0x80, 0xbf)) return false;
        } else if (c == 0xf0) {
            if (!continuation(3, 0x90, 0xbf)) return false;
        } else if (c >= 0xf1 && c <= 0xf3) {
            if (!continuation(3, 0x80, 0xbf)) return false;
        } else if (c == 0xf4) {
            // Anything above 0x8f here would pass U+10FFFF, the last code point.
            if (!continuation(3, 0x80, 0x8f)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// A string written exactly as reply_json writes it; only text that needs
// escaping or repair takes the library's slower path.
void append_library_string(std::string& out, std::string_view value) {
    if (is_plain_text(value)) {
        out += '"';
        out += value;
        out += '"';
        return;
    }
    out += json(std::string(value)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Writes into memory the caller has already made room for (see text_bound),
// with none of a string's capacity checks.
struct Cursor {
    // The next byte to write. No limit is kept, so the caller must compare sizes before the first
    // write.
    char* end;

    void append(const char* text, std::size_t size) {
        std::memcpy(end, text, size);
        end += size;
    }
    Cursor& operator+=(char c) {
        *end++ = c;
        return *this;
    }
    Cursor& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
};

// Appends a literal without measuring it at run time.
template <typename Out, std::size_t N>
void put(Out& out, const char (&text)[N]) {
    // N counts the literal's closing zero byte, which must stay out: "null" has N = 5 and writes
    // 4.
    out.append(text, N - 1);
}

template <typename Out>
void append_optional(Out& out, const std::optional<std::string_view>& value) {
    if (value) {
        append_string(out, *value);
    } else {
        put(out, "null");
    }
}

template <typename Out>
void append_integer(Out& out, std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room. It adds no zero byte, hence the explicit length.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Works on both outputs because they share append and +=. A field added here needs its size added
// to text_bound, or a Cursor could write past the buffer.
template <typename Out>
void append_task(Out& out, const TaskView& task) {
    put(out, "{\"id\":");
    append_integer(out, task.id);
    put(out, ",\"project_id\":");
    append_integer(out, task.project_id);
    put(out, ",\"name\":");
    append_string(out, task.name);
    put(out, ",\"start_date\":\"");
    out += task.start_date;  // stored only after validation as YYYY-MM-DD
    put(out, "\",\"end_date\":\"");
    out += task.end_date;
    put(out, "\",\"progress\":");
    append_integer(out, task.progress);
    put(out, ",\"status\":\"");
    // Written without escaping, like the dates, so a status must hold no quote, backslash or
    // control character.
    out += task.status;
    put(out, "\",\"notes\":");
    append_optional(out, task.notes);
    put(out, ",\"is_milestone\":");
    out += task.is_milestone ? "true" : "false";
    put(out, ",\"assignee_id\":");
    if (task.assignee_id) {
        append_integer(out, *task.assignee_id);
    } else {
        put(out, "null");
    }
    put(out, ",\"assignee_name\":");
    append_optional(out, task.assignee_name);
    put(out, ",\"color\":");
    append_optional(out, task.color);
    put(out, ",\"dependencies\":[");
    for (std::size_t i = 0; i < task.dependencies.size(); ++i) {
        if (i > 0) out += ',';
        append_integer(out, task.dependencies[i]);
    }
    put(out, "],\"links\":[");
    // Repeats the same predecessors in the same order with type and lag; index `i` pairs a
    // dependency with its link kind.
    for (std::size_t i = 0; i < task.dependencies.size(); ++i) {
        const LinkKind kind = link_kind(task.link_kinds, i);
        if (i > 0) out += ',';
        put(out, "{\"predecessor_id\":");
        append_integer(out, task.dependencies[i]);
        put(out, ",\"type\":\"");
        out += schedule::link_type_name(kind.type);
        put(out, "\",\"lag\":");
        append_integer(out, kind.lag);
        out += '}';
    }
    put(out, "],\"manual\":");
    out += task.manual ? "true" : "false";
    put(out, ",\"not_before\":");
    append_optional(out, task.not_before);
    put(out, ",\"parent_id\":");
    if (task.parent_id) {
        append_integer(out, *task.parent_id);
    } else {
        put(out, "null");
    }
    put(out, ",\"position\":");
    append_integer(out, task.position);
    put(out, ",\"is_summary\":");
    out += task.is_summary ? "true" : "false";
    put(out, ",\"version\":");
    append_integer(out, task.version);
    out += '}';
}

// The most text append_task can write for `task`: a string byte becomes at
// most six (\u00XX), a number at most 20 characters, and the names and
// punctuation around them come to some 300.
std::size_t text_bound(const TaskView& task) {
    std::size_t strings =
        task.name.size() + task.start_date.size() + task.end_date.size() + task.status.size();
    for (const auto& value : {task.notes, task.assignee_name, task.color}) {
        if (value) strings += value->size();
    }
    if (task.not_before) strings += task.not_before->size();
    // A dependency is counted once though its id is written in both lists. With 34 string bytes
    // and one dependency the result is 512 + 204 + 100 = 816.
    return 512 + 6 * strings + 100 * task.dependencies.size();
}

}  // namespace

json to_wire(const Project& project) {
    return json{{"id", project.id},
                {"name", project.name},
                {"description", optional_json(project.description)},
                {"color", project.color},
                {"task_count", project.task_count},
                {"auto_schedule", project.auto_schedule},
                {"created_at", project.created_at},
                {"version", project.version},
                {"revision", project.revision}};
}

json exceptions_to_wire(const std::vector<schedule::CalendarException>& exceptions) {
    // Starts as an array so that no exceptions gives [] and not null.
    json list = json::array();
    for (const auto& exception : exceptions) {
        list.push_back(
            {{"date", schedule::format_day(exception.day)}, {"working", exception.working}});
    }
    return list;
}

json calendar_to_wire(const ProjectCalendar& calendar) {
    json weekdays = json::array();
    for (int w = 0; w < 7; ++w) {
        // Bit 0 stands for weekday 1 and bit 6 for weekday 7: a mask of 31 gives [1,2,3,4,5]. The
        // shift binds tighter than `&`.
        if (calendar.working_weekdays >> w & 1) weekdays.push_back(w + 1);
    }
    return {{"working_weekdays", weekdays},
            {"exceptions", exceptions_to_wire(calendar.exceptions)}};
}

json to_wire(const Resource& resource) {
    return json{{"id", resource.id},
                {"name", resource.name},
                {"role", resource.role},
                {"version", resource.version}};
}

json to_wire(const User& user) {
    return json{{"id", user.id}, {"username", user.username}};
}

json to_wire(const TaskSummary& summary) {
    return json{{"total", summary.total},
                {"completed", summary.completed},
                {"in_progress", summary.in_progress},
                {"avg_progress", summary.avg_progress}};
}

std::string to_wire_text(const TaskView& task) {
    std::string out;
    // Merely a size hint here, as a std::string checks its own capacity.
    out.reserve(text_bound(task));
    append_task(out, task);
    return out;
}

// `expected` sets the first reservation and no limit: 100 tasks reserve 32064 bytes, and more may
// still be added.
TaskArrayText::TaskArrayText(std::size_t expected) {
    // About 300 bytes a task; one large buffer beats repeated regrowth.
    out_.reserve(64 + expected * 320);
    out_ += '[';
}

void TaskArrayText::add(const TaskView& task) {
    // One more byte for the comma before the task.
    const std::size_t bound = text_bound(task) + 1;
    // A bound larger than the whole buffer also lands here, so earlier tasks are already in `out_`
    // when the direct branch appends, and the order holds.
    if (static_cast<std::size_t>(buffer_.data() + buffer_.size() - end_) < bound) flush();
    if (bound <= buffer_.size()) {
        Cursor cursor{end_};
        if (!first_) cursor += ',';
        append_task(cursor, task);
        // The cursor is a copy; storing its end is what makes the task count as buffered.
        end_ = cursor.end;
    } else {
        // Too large for the buffer: straight into the text.
        if (!first_) out_ += ',';
        append_task(out_, task);
    }
    first_ = false;
}

void TaskArrayText::flush() {
    out_.append(buffer_.data(), static_cast<std::size_t>(end_ - buffer_.data()));
    end_ = buffer_.data();
}

// Call once, after the last add(): it closes the array and moves the text out. Without tasks it
// returns [].
std::string TaskArrayText::take() {
    flush();
    out_ += ']';
    return std::move(out_);
}

std::string resources_to_wire_text(const std::vector<Resource>& resources) {
    std::string out;
    out.reserve(2 + resources.size() * 64);
    out += '[';
    for (std::size_t i = 0; i < resources.size(); ++i) {
        if (i > 0) out += ',';
        put(out, "{\"id\":");
        append_integer(out, resources[i].id);
        put(out, ",\"name\":");
        // Keys follow the library's alphabetical order and strings its escaping, so the text
        // matches a dumped array of to_wire(Resource) values.
        append_library_string(out, resources[i].name);
        put(out, ",\"role\":");
        append_library_string(out, resources[i].role);
        put(out, ",\"version\":");
        append_integer(out, resources[i].version);
        out += '}';
    }
    out += ']';
    return out;
}

std::string baselines_to_wire_text(const std::vector<Baseline>& baselines) {
    std::string out = "[";
    for (std::size_t i = 0; i < baselines.size(); ++i) {
        const Baseline& baseline = baselines[i];
        if (i > 0) out += ',';
        out += "{\"id\":" + std::to_string(baseline.id) + ",\"name\":";
        append_string(out, baseline.name);
        out += ",\"created_at\":";
        append_string(out, baseline.created_at);
        out += ",\"snapshot\":";
        // Inserted as it stands, which spares a parse and a dump. The snapshot must be one
        // complete JSON value; an empty one would break the whole array.
        out += baseline.snapshot_json;
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace gantt
