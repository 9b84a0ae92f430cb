/*
 * Draws an SVG page onto a cairo context by walking its XML tree once, with Pango setting the
 * text. SvgPagePainter::paint parses the page, brings the Pango context in line with the target
 * and hands the root to SvgPageWalk. The walk passes a Style down by value, so what an element
 * sets reaches its descendants but not its siblings, and brackets each element's transform and
 * clip with cairo_save and cairo_restore. Fonts and short set texts stay in the painter between
 * pages, while clip paths and the page matrix belong to a single walk.
 */
#include "platform/linux/svg_page_painter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

namespace lumora::platform {
namespace {

// Channels run from 0 to 1, as cairo takes them; the default is opaque black, which Style uses as
// its initial fill.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// Skips spaces and commas, then reads a number; std::from_chars ignores the locale
// GTK has set.
std::optional<double> next_number(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == ',' || text.front() == '\n' ||
                             text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    // The view has already moved past the separators here, so a failed read can still shorten the
    // caller's text.
    if (text.empty()) return std::nullopt;
    // from_chars takes no leading '+'.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan"; one such value in a coordinate would spoil the
    // geometry, so they count as unreadable.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    // Only the digits are consumed, so "10-5" yields 10 and leaves "-5" for the next call.
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// A missing attribute reads as empty text in pugixml and so gives the fallback. Text after the
// number is ignored: "16px" gives 16.
double number(const pugi::xml_node& node, const char* name, double fallback = 0) {
    const char* raw = node.attribute(name).value();
    std::string_view text(raw);
    return next_number(text).value_or(fallback);
}

// Stops at the first thing that is not a number and keeps what came before: "1 2 x 3" gives 1 and
// 2.
std::vector<double> numbers(std::string_view text) {
    std::vector<double> out;
    while (auto n = next_number(text)) out.push_back(*n);
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour, no paint (none), or nullopt where the text names none this painter knows.
std::optional<std::optional<Colour>> parse_colour(std::string_view text) {
    // The outer optional says whether the text was understood, the inner one whether there is
    // paint. Style::read depends on the difference: "none" replaces an inherited colour with no
    // paint, while an unknown name leaves the inherited one standing.
    if (text == "none" || text == "transparent") return std::optional<Colour>();
    if (text == "white") return std::optional<Colour>(Colour{1, 1, 1, 1});
    if (text == "black") return std::optional<Colour>(Colour{0, 0, 0, 1});
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    std::vector<int> digits;
    for (char c : text) {
        if (hex_digit(c) < 0) return std::nullopt;
        digits.push_back(hex_digit(c));
    }
    std::vector<double> channels;
    if (digits.size() == 3 || digits.size() == 4) {
        // A single digit stands for itself doubled, and d * 16 + d is d * 17: "#f80" gives 255,
        // 136 and 0 over 255, the same as "#ff8800".
        for (int d : digits) channels.push_back((d * 17) / 255.0);
    } else if (digits.size() == 6 || digits.size() == 8) {
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            channels.push_back((digits[i] * 16 + digits[i + 1]) / 255.0);
        }
    } else {
        return std::nullopt;
    }
    // Without alpha digits the colour is opaque; from here on there are exactly four channels to
    // index.
    if (channels.size() == 3) channels.push_back(1);
    return std::optional<Colour>(Colour{channels[0], channels[1], channels[2], channels[3]});
}

// "Droid Sans Fallback", 'Noto Color Emoji', sans-serif → Pango's family list.
std::string pango_families(std::string_view css) {
    std::string out;
    std::size_t start = 0;
    // The comparison includes css.size() so that the piece after the last comma is handled too.
    // With no comma left, start becomes size + 1 and the loop ends.
    while (start <= css.size()) {
        std::size_t comma = css.find(',', start);
        if (comma == std::string_view::npos) comma = css.size();
        std::string_view family = css.substr(start, comma - start);
        while (!family.empty() &&
               (family.front() == ' ' || family.front() == '"' || family.front() == '\'')) {
            family.remove_prefix(1);
        }
        while (!family.empty() &&
               (family.back() == ' ' || family.back() == '"' || family.back() == '\'')) {
            family.remove_suffix(1);
        }
        if (!family.empty()) {
            if (!out.empty()) out += ',';
            out += family;
        }
        start = comma + 1;
    }
    // Blank or quote-only text leaves no family at all, so a generic one stands in.
    return out.empty() ? "sans-serif" : out;
}

}  // namespace

// What an element inherits from its parents, as far as this painter reads it.
struct SvgPagePainter::Style {
    // An unset optional means "do not paint", so shapes are filled black and left without an
    // outline until an attribute says otherwise.
    std::optional<Colour> fill = Colour{};
    std::optional<Colour> stroke;
    double fill_opacity = 1;
    double stroke_opacity = 1;
    double opacity = 1;
    double stroke_width = 1;
    std::vector<double> dashes;
    double dash_offset = 0;
    bool non_scaling_stroke = false;
    std::string family = "sans-serif";
    double font_size = 16;
    bool bold = false;
    std::string anchor = "start";

    // Overwrites only the fields whose attributes are present, so it has to run on a copy of the
    // parent's style. It is not repeatable on the same style, because opacity multiplies: 0.5
    // inside 0.5 ends as 0.25.
    void read(const pugi::xml_node& node) {
        for (const pugi::xml_attribute& a : node.attributes()) {
            const std::string_view name = a.name();
            const std::string_view value = a.value();
            if (name == "fill") {
                // Assigned only when the text was understood; *c may itself be empty, which turns
                // the paint off.
                if (auto c = parse_colour(value)) fill = *c;
            } else if (name == "stroke") {
                if (auto c = parse_colour(value)) stroke = *c;
            } else if (name == "fill-opacity") {
                fill_opacity = std::clamp(a.as_double(1), 0.0, 1.0);
            } else if (name == "stroke-opacity") {
                stroke_opacity = std::clamp(a.as_double(1), 0.0, 1.0);
            } else if (name == "opacity") {
                // Applied to each shape's paint, not as a group: the pages never overlap
                // shapes within a translucent group.
                opacity *= std::clamp(a.as_double(1), 0.0, 1.0);
            } else if (name == "stroke-width") {
                stroke_width = std::max(0.0, number(node, "stroke-width", 1));
            } else if (name == "stroke-dasharray") {
                dashes = value == "none" ? std::vector<double>{} : numbers(value);
                // cairo treats a negative dash or an all-zero list as an error, and a context in
                // error ignores all further drawing. An empty list means a solid line, and all_of
                // is true for it as well, which makes the clear harmless.
                if (std::any_of(dashes.begin(), dashes.end(), [](double d) { return d < 0; }) ||
                    std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0; })) {
                    dashes.clear();
                }
            } else if (name == "stroke-dashoffset") {
                dash_offset = number(node, "stroke-dashoffset");
            } else if (name == "vector-effect") {
                non_scaling_stroke = value == "non-scaling-stroke";
            } else if (name == "font-family") {
                family = pango_families(value);
            } else if (name == "font-size") {
                font_size = std::max(0.0, number(node, "font-size", font_size));
            } else if (name == "font-weight") {
                // A word such as "normal" converts to 0 and is therefore not bold; numeric weights
                // are bold from 600 up.
                bold = value == "bold" || value == "bolder" || a.as_int(400) >= 600;
            } else if (name == "text-anchor") {
                anchor = value;
            }
        }
    }
};

// Walks one page. The stored nodes are handles into the document, so the document must outlive the
// walk; the painter is borrowed for its layouts.
class SvgPageWalk {
public:
    SvgPageWalk(SvgPagePainter& painter, cairo_t* cr, const pugi::xml_document& doc)
        : painter_(painter), cr_(cr) {
        // Taken before any element changes the matrix, so it holds the page's own units, which
        // paint needs for non-scaling strokes.
        cairo_get_matrix(cr, &page_matrix_);
        // Collected up front from the whole tree, so an element may refer to a clip path defined
        // after it. For a repeated id the first one inserted stays.
        for (pugi::xpath_node found : doc.select_nodes("//clipPath[@id]")) {
            clips_.emplace(found.node().attribute("id").value(), found.node());
        }
    }

    // Recurses through children for containers. The style is this element's own copy, completed by
    // read before anything is drawn or passed on.
    void element(const pugi::xml_node& node, SvgPagePainter::Style style) {
        const std::string_view name = node.name();
        // Definitions and descriptions are not drawn where they stand; clip paths take effect only
        // through a reference.
        if (name == "defs" || name == "clipPath" || name == "title" || name == "desc") return;
        style.read(node);
        cairo_save(cr_);
        apply_transform(node);
        // Applied after the transform, so the clip's coordinates are in the element's own user
        // space, and before the viewport, so they are not touched by an svg element's x, y or view
        // box.
        if (const char* clip = node.attribute("clip-path").value(); *clip) apply_clip(clip);
        if (name == "svg") {
            viewport(node);
            children(node, style);
        } else if (name == "g") {
            children(node, style);
        } else if (name == "text") {
            text(node, style);
        } else if (shape(node)) {
            paint(style);
        }
        cairo_restore(cr_);
    }

private:
    void children(const pugi::xml_node& node, const SvgPagePainter::Style& style) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_element) element(child, style);
        }
    }

    // Functions are applied from left to right, each one inside the coordinates left by those
    // before it. "translate(10,20) scale(2)" takes the point (1,1) to (12,22). A missing second
    // argument is 0 for translate and repeats the first for scale.
    void apply_transform(const pugi::xml_node& node) {
        std::string_view text = node.attribute("transform").value();
        while (!text.empty()) {
            const std::size_t open = text.find('(');
            const std::size_t close = text.find(')');
            // Unbalanced brackets end the reading, but the functions already applied stay in
            // force.
            if (open == std::string_view::npos || close == std::string_view::npos || close < open)
                return;
            std::string_view fn = text.substr(0, open);
            while (!fn.empty() && (fn.front() == ' ' || fn.front() == ',')) fn.remove_prefix(1);
            const auto args = numbers(text.substr(open + 1, close - open - 1));
            if (fn == "translate" && !args.empty()) {
                cairo_translate(cr_, args[0], args.size() > 1 ? args[1] : 0);
            } else if (fn == "scale" && !args.empty()) {
                cairo_scale(cr_, args[0], args.size() > 1 ? args[1] : args[0]);
            }
            text.remove_prefix(close + 1);
        }
    }

    void apply_clip(std::string_view reference) {
        if (!reference.starts_with("url(#") || !reference.ends_with(")")) return;
        // Five characters of "url(#" and the closing bracket come off: "url(#a)" has 7 characters,
        // so 1 is kept from position 5. A reference that matches no clip path leaves the element
        // unclipped.
        const std::string id(reference.substr(5, reference.size() - 6));
        const auto found = clips_.find(id);
        if (found == clips_.end()) return;
        // The current path is not part of what cairo_save keeps, so leftovers from earlier drawing
        // are dropped before they could join the clip. The shapes then gather in one path, and
        // cairo_clip intersects it with the clip already in force and empties it.
        cairo_new_path(cr_);
        for (const pugi::xml_node& child : found->second.children()) {
            if (child.type() == pugi::node_element) shape(child);
        }
        cairo_clip(cr_);
    }

    // The nested viewport: placed at x, y, its view box fitted into width × height and
    // everything outside it cut.
    void viewport(const pugi::xml_node& node) {
        const auto box = numbers(node.attribute("viewBox").value());
        const double x = number(node, "x");
        const double y = number(node, "y");
        const bool sized = node.attribute("width") && node.attribute("height");
        double width = number(node, "width", box.size() == 4 ? box[2] : 0);
        double height = number(node, "height", box.size() == 4 ? box[3] : 0);
        cairo_translate(cr_, x, y);
        if (sized) {
            cairo_rectangle(cr_, 0, 0, width, height);
            cairo_clip(cr_);
        }
        // Without a usable view box, or without both width and height, only the shift to x, y
        // applies and units stay unscaled. The check also keeps the divisions below from dividing
        // by zero.
        if (box.size() != 4 || box[2] <= 0 || box[3] <= 0 || !sized) return;
        double sx = width / box[2];
        double sy = height / box[3];
        // The smaller scale makes the whole box fit, and the spare room is split evenly. A 100 ×
        // 100 box in 200 × 100 has scales 2 and 1, takes 1, and moves right by (200 - 100) / 2 =
        // 50.
        if (std::string_view(node.attribute("preserveAspectRatio").value()) != "none") {
            const double s = std::min(sx, sy);
            cairo_translate(cr_, (width - box[2] * s) / 2, (height - box[3] * s) / 2);
            sx = sy = s;
        }
        cairo_scale(cr_, sx, sy);
        // Comes last so that it is measured in view box units and brings the box's own corner to
        // the origin.
        cairo_translate(cr_, -box[0], -box[1]);
    }

    // Adds a shape's outline to the current path; false for anything else.
    bool shape(const pugi::xml_node& node) {
        const std::string_view name = node.name();
        if (name == "rect") {
            const double x = number(node, "x"), y = number(node, "y");
            const double w = number(node, "width"), h = number(node, "height");
            if (w <= 0 || h <= 0) return false;
            // ry stands in for a missing rx, and one radius serves both directions. It is capped
            // at half the shorter side so that opposite arcs cannot overlap: a 10 × 4 rectangle
            // with rx 5 gets 2.
            double rx = std::min(number(node, "rx", number(node, "ry")), std::min(w, h) / 2);
            if (rx <= 0) {
                cairo_rectangle(cr_, x, y, w, h);
            } else {
                // Keeps cairo from drawing a line from an earlier current point to the first arc.
                // The arcs then run clockwise from the top right corner, and cairo joins them with
                // the straight sides.
                cairo_new_sub_path(cr_);
                cairo_arc(cr_, x + w - rx, y + rx, rx, -M_PI / 2, 0);
                cairo_arc(cr_, x + w - rx, y + h - rx, rx, 0, M_PI / 2);
                cairo_arc(cr_, x + rx, y + h - rx, rx, M_PI / 2, M_PI);
                cairo_arc(cr_, x + rx, y + rx, rx, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr_);
            }
            return true;
        }
        if (name == "line") {
            cairo_move_to(cr_, number(node, "x1"), number(node, "y1"));
            cairo_line_to(cr_, number(node, "x2"), number(node, "y2"));
            return true;
        }
        if (name == "polygon" || name == "polyline") {
            const auto p = numbers(node.attribute("points").value());
            // At least two points are needed. The loop below takes whole pairs only, so the last
            // of five numbers is ignored.
            if (p.size() < 4) return false;
            cairo_move_to(cr_, p[0], p[1]);
            for (std::size_t i = 2; i + 1 < p.size(); i += 2) cairo_line_to(cr_, p[i], p[i + 1]);
            if (name == "polygon") cairo_close_path(cr_);
            return true;
        }
        if (name == "path") return path(node.attribute("d").value());
        return false;
    }

    // Absolute M, L, H, V and Z; a path stops at the first command it cannot read.
    bool path(std::string_view d) {
        // The command stays in force until another letter comes, so "H 10 20" draws two lines. x
        // and y keep the last point because H and V change just one of them.
        char command = 0;
        double x = 0, y = 0;
        bool any = false;
        while (true) {
            while (!d.empty() && (d.front() == ' ' || d.front() == ',' || d.front() == '\n'))
                d.remove_prefix(1);
            if (d.empty()) break;
            if (std::isalpha(static_cast<unsigned char>(d.front()))) {
                command = d.front();
                d.remove_prefix(1);
                if (command == 'Z' || command == 'z') {
                    cairo_close_path(cr_);
                    continue;
                }
            }
            if (command == 'M' || command == 'L') {
                auto nx = next_number(d);
                auto ny = next_number(d);
                // Leaves the loop with the outline built so far intact, and the result tells
                // whether at least one drawing step succeeded.
                if (!nx || !ny) break;
                x = *nx;
                y = *ny;
                if (command == 'M') {
                    cairo_move_to(cr_, x, y);
                    command = 'L';  // further pairs are lines
                } else {
                    cairo_line_to(cr_, x, y);
                }
            } else if (command == 'H' || command == 'V') {
                auto n = next_number(d);
                if (!n) break;
                (command == 'H' ? x : y) = *n;
                cairo_line_to(cr_, x, y);
            } else {
                // Reached by letters outside the supported set, lower-case ones included, and by
                // numbers before a first command or directly after Z.
                break;
            }
            any = true;
        }
        return any;
    }

    void set_colour(const Colour& c, double opacity) {
        // All opacities multiply into the colour's alpha: alpha 0.5 with fill-opacity 0.5 and
        // opacity 0.5 paints at 0.125.
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * opacity);
    }

    // Fills first and strokes on top. Each way out leaves the current path empty, which matters
    // because cairo_restore would not remove it and the next shape would be drawn together with
    // this one.
    void paint(const SvgPagePainter::Style& style) {
        if (style.fill) {
            set_colour(*style.fill, style.fill_opacity * style.opacity);
            if (style.stroke && style.stroke_width > 0) {
                // Keeps the outline for the stroke that follows; plain cairo_fill would consume
                // it.
                cairo_fill_preserve(cr_);
            } else {
                cairo_fill(cr_);
                return;
            }
        }
        if (!style.stroke || style.stroke_width <= 0) {
            cairo_new_path(cr_);
            return;
        }
        set_colour(*style.stroke, style.stroke_opacity * style.opacity);
        // A non-scaling stroke is as wide as the page's own units say, whatever the
        // nested viewports' scales.
        if (style.non_scaling_stroke) cairo_set_matrix(cr_, &page_matrix_);
        // Width and dashes are measured by the matrix in force when stroking, while the path was
        // fixed in place as it was built, so the switch above does not move it. The restore in
        // element brings the matrix back.
        cairo_set_line_width(cr_, style.stroke_width);
        cairo_set_dash(cr_, style.dashes.data(), static_cast<int>(style.dashes.size()),
                       style.dash_offset);
        cairo_stroke(cr_);
    }

    struct Run {
        // A reference of the run's own.
        PangoLayout* layout = nullptr;
        // The run's own style, since a tspan can differ from the surrounding text in colour and
        // font.
        SvgPagePainter::Style style;
        double dx = 0;
        double width = 0;
        double baseline = 0;
    };

    void add_run(std::vector<Run>& runs, const std::string& text,
                 const SvgPagePainter::Style& style, double dx) {
        // An empty text with a dx still counts, as it shifts the runs after it.
        if (text.empty() && dx == 0) return;
        Run run{nullptr, style, dx};
        if (!text.empty()) {
            run.layout = painter_.layout(text, style.family, style.font_size, style.bold);
            int width = 0;
            pango_layout_get_size(run.layout, &width, nullptr);
            // Pango measures in units of 1 / PANGO_SCALE, which is 1024: 20480 becomes 20.
            run.width = width / double(PANGO_SCALE);
            run.baseline = pango_layout_get_baseline(run.layout) / double(PANGO_SCALE);
        }
        runs.push_back(std::move(run));
    }

    // A line of text: runs of the text and its tspans, one after the other from x, the
    // whole placed by the text's anchor, on the baseline at y.
    void text(const pugi::xml_node& node, const SvgPagePainter::Style& style) {
        std::vector<Run> runs;
        // The parser drops text nodes made only of white space, so line breaks between tspans add
        // no runs.
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                add_run(runs, child.value(), style, 0);
            } else if (child.type() == pugi::node_element &&
                       std::string_view(child.name()) == "tspan") {
                SvgPagePainter::Style inner = style;
                inner.read(child);
                add_run(runs, child.text().get(), inner, number(child, "dx"));
            }
        }
        double total = 0;
        // The shifts count towards the length. With x 100, widths 30 and 20 and a dx of 5 on the
        // second run, the total is 55; "middle" starts at 72.5 and places the second run at 107.5,
        // "end" starts at 45.
        for (const Run& run : runs) total += run.dx + run.width;
        double x = number(node, "x");
        const double y = number(node, "y");
        if (style.anchor == "middle") x -= total / 2;
        if (style.anchor == "end") x -= total;
        for (const Run& run : runs) {
            x += run.dx;
            if (run.layout && run.style.fill && style.fill) {
                set_colour(*run.style.fill, run.style.fill_opacity * run.style.opacity);
                // Pango places a layout by its top left corner, so the baseline's depth is taken
                // off to put the letters on y.
                cairo_move_to(cr_, x, y - run.baseline);
                pango_cairo_show_layout(cr_, run.layout);
            }
            x += run.width;
            // Released for unpainted runs too, since each one owns a reference from
            // painter_.layout.
            if (run.layout) g_object_unref(run.layout);
        }
    }

    SvgPagePainter& painter_;
    cairo_t* cr_;
    cairo_matrix_t page_matrix_;
    std::unordered_map<std::string, pugi::xml_node> clips_;
};

SvgPagePainter::SvgPagePainter()
    : font_map_(pango_cairo_font_map_new()), context_(pango_font_map_create_context(font_map_)) {
    // Outlines as the font draws them, positions unrounded: the page is scaled, not a
    // screen.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
}

SvgPagePainter::~SvgPagePainter() {
    // Layouts and the context are reference counted, so only the painter's own references go here;
    // font descriptions are not, and are freed outright.
    forget_layouts();
    for (auto& [key, description] : fonts_) pango_font_description_free(description);
    g_object_unref(context_);
    g_object_unref(font_map_);
}

// The result belongs to the painter and lives until its destructor, so callers must not free it.
// Looking up a new key inserts a null entry, which is then filled in.
PangoFontDescription* SvgPagePainter::font(const std::string& family, double size, bool bold) {
    auto& description = fonts_[{family, size, bold}];
    if (!description) {
        description = pango_font_description_new();
        pango_font_description_set_family(description, family.c_str());
        // An absolute size is in the drawing's own units, not points, so font-size 16 is 16 units
        // high whatever the resolution.
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        pango_font_description_set_weight(description,
                                          bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    }
    return description;
}

void SvgPagePainter::forget_layouts() {
    for (auto& [key, layout] : layouts_) g_object_unref(layout);
    layouts_.clear();
}

// The caller receives a reference of its own and must release it, whether the layout was kept or
// new. A kept layout is shared between callers, so it must not be altered.
PangoLayout* SvgPagePainter::layout(const std::string& text, const std::string& family, double size,
                                    bool bold) {
    // Short texts come back on every page (days, months, percentages): set once.
    const bool kept = text.size() <= kKeptTextMaxBytes;
    if (kept) {
        if (auto found = layouts_.find({text, family, size, bold}); found != layouts_.end()) {
            return PANGO_LAYOUT(g_object_ref(found->second));
        }
    }
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, font(family, size, bold));
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    // The map takes a second reference, so the layout survives the caller's release until
    // forget_layouts. Longer texts are not stored and go away with the caller's reference.
    if (kept)
        layouts_.emplace(LayoutKey{text, family, size, bold}, PANGO_LAYOUT(g_object_ref(layout)));
    return layout;
}

// Returns an empty string on success and a message otherwise; both failures come before any
// drawing.
std::string SvgPagePainter::paint(cairo_t* cr, std::string_view svg) {
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(svg.data(), svg.size(), pugi::parse_default);
    if (!parsed) return std::string("页面无法读取: ") + parsed.description();
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "svg") return "页面不是 SVG";
    // Takes over the target's matrix and font options, and raises the context's serial if
    // something relevant changed. It has to come before the serial check and before any text is
    // set.
    pango_cairo_update_context(cr, context_);
    // Set text is only good for the context it was set in.
    if (pango_context_get_serial(context_) != context_serial_) {
        forget_layouts();
        context_serial_ = pango_context_get_serial(context_);
    }
    // The root goes through element like any other node, so its save and restore also give the
    // caller's matrix and clip back unchanged.
    SvgPageWalk(*this, cr, doc).element(root, Style{});
    return {};
}

}  // namespace lumora::platform
