/*
 * Finds tag boundaries in worksheet XML without building a tree. The constructor locates the
 * content of the first <sheetData> and stores it as offsets into the caller's text; frame()
 * returns what lies around it, and next() moves position_ through it, cutting only between
 * complete top-level elements. Nesting is tracked by counting start and end tags, and their names
 * are not matched. Markup that never ends is thrown internally as Unterminated and reaches callers
 * as an ExchangeError.
 */
#include "WorksheetRows.h"

#include "ExchangeError.h"

namespace gantt::exchange {
namespace {

// Markup cut off by the end of the text.
struct Unterminated {};

// One piece of markup: a start, end or empty-element tag, or something to pass
// over (a comment, CDATA, a processing instruction or declaration).
struct Markup {
    // Other leaves the nesting depth alone and has an empty local_name, so a "<sheetData>" inside
    // a comment or CDATA is not mistaken for the element.
    enum class Kind { Start, End, Empty, Other } kind = Kind::Other;
    std::size_t begin = 0;  // at '<'
    std::size_t end = 0;    // just after '>'
    std::string_view local_name;
};

std::size_t after(std::string_view text, std::size_t from, std::string_view close) {
    const auto at = text.find(close, from);
    if (at == std::string_view::npos) throw Unterminated{};
    return at + close.size();
}

// The next piece of markup at or after `from`; nothing when only text is left.
std::optional<Markup> next_markup(std::string_view text, std::size_t from) {
    const auto begin = text.find('<', from);
    if (begin == std::string_view::npos) return std::nullopt;
    Markup m;
    m.begin = begin;
    const auto rest = text.substr(begin);
    // The longer openings are tested before "<!", which would match them too and end a comment at
    // its first '>'.
    if (rest.starts_with("<!--")) {
        m.end = after(text, begin + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
        m.end = after(text, begin + 9, "]]>");
    } else if (rest.starts_with("<?")) {
        m.end = after(text, begin + 2, "?>");
    } else if (rest.starts_with("<!")) {
        m.end = after(text, begin + 2, ">");
    } else {
        // A tag: its end is the first '>' outside quoted attribute values.
        char quote = 0;
        // Quotes matter because '>' is legal inside an attribute value: in <c a="x>y"> the tag
        // ends at the second '>'.
        std::size_t i = begin + 1;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i == text.size()) throw Unterminated{};
        m.end = i + 1;
        const bool closing = text[begin + 1] == '/';
        const auto name_begin = begin + (closing ? 2 : 1);
        // Always found, since the loop above stopped at a '>'.
        auto name_end = text.find_first_of(" \t\r\n/>", name_begin);
        std::string_view name = text.substr(name_begin, name_end - name_begin);
        // Drops a namespace prefix, so <x:sheetData> is recognised as sheetData.
        if (const auto colon = name.find(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        m.local_name = name;
        m.kind = closing              ? Markup::Kind::End
                 : text[i - 1] == '/' ? Markup::Kind::Empty
                                      : Markup::Kind::Start;
    }
    return m;
}

}  // namespace

WorksheetRows::WorksheetRows(std::string_view xml, std::string_view part_name)
    : xml_(xml), part_name_(part_name) {
    try {
        find_rows();
    } catch (const Unterminated&) {
        damaged();
    }
}

void WorksheetRows::damaged() const {
    throw ExchangeError("文件已损坏：XML 无法解析（" + part_name_ + "）");
}

void WorksheetRows::find_rows() {
    std::size_t at = 0;
    while (const auto m = next_markup(xml_, at)) {
        at = m->end;
        if (m->local_name != "sheetData") continue;
        if (m->kind == Markup::Kind::Start) {
            rows_begin_ = rows_end_ = position_ = m->end;
            // The rows end at the end tag that closes <sheetData>.
            int depth = 0;
            // Continues from just after the start tag. For <row><c></c></row></sheetData> depth
            // goes 1, 2, 1, 0, and the next end tag, met at 0, is the closing one.
            for (;;) {
                const auto inner = next_markup(xml_, at);
                if (!inner) damaged();
                at = inner->end;
                if (inner->kind == Markup::Kind::Start) ++depth;
                if (inner->kind == Markup::Kind::End && depth-- == 0) {
                    rows_end_ = inner->begin;
                    return;
                }
            }
        }
        if (m->kind == Markup::Kind::Empty) break;
    }
    // Reached for <sheetData/> or a sheet without the element. Equal offsets make next() return
    // nothing at once.
    rows_begin_ = rows_end_ = position_ = 0;  // no rows: the frame is the whole sheet
}

// The <sheetData> tags themselves stay in, so the result is still balanced. It does not depend on
// how far next() has gone.
std::string WorksheetRows::frame() const {
    std::string text(xml_.substr(0, rows_begin_));
    text += xml_.substr(rows_end_);
    return text;
}

// `count` must be at least 1: with 0 the position would not advance and a caller's loop would not
// end.
std::optional<std::string> WorksheetRows::next(std::size_t count) {
    try {
        return next_batch(count);
    } catch (const Unterminated&) {
        damaged();
    }
}

std::optional<std::string> WorksheetRows::next_batch(std::size_t count) {
    if (position_ >= rows_end_) return std::nullopt;
    // Cut at the end of the rows so that the search cannot run into the closing tag, while offsets
    // still match xml_.
    const std::string_view rows = xml_.substr(0, rows_end_);
    std::size_t at = position_, rows_seen = 0;
    int depth = 0;
    while (rows_seen < count) {
        const auto m = next_markup(rows, at);
        if (!m) {
            // Takes along white space after the last row, so the following call returns nothing.
            at = rows_end_;
            break;
        }
        at = m->end;
        if (m->kind == Markup::Kind::Start) ++depth;
        if (m->kind == Markup::Kind::End) --depth;
        if (depth < 0) damaged();
        // Back at depth 0, one top-level element is complete, whether closed by an end tag or
        // empty like <row/>. Comments between rows are copied but not counted.
        if (depth == 0 && m->kind != Markup::Kind::Other) ++rows_seen;
    }
    std::string batch = "<sheetData>";
    batch += xml_.substr(position_, at - position_);
    batch += "</sheetData>";
    position_ = at;
    return batch;
}

}  // namespace gantt::exchange
