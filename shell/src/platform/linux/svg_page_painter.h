#pragma once

// Paints a page the interface has drawn as SVG onto a cairo context, text through
// Pango: on a PDF surface, text stays text and cairo embeds each font as a subset.
//
// Only what the interface's pages use is read: nested <svg> (x, y, width, height,
// viewBox, preserveAspectRatio "none" or the default), <g> with clip-path="url(#id)"
// and translate/scale transforms, <clipPath> of shapes, <rect> (rx), <line>,
// <polygon>, <path> (M, L, H, V, Z), <text> with <tspan> (dx, fill, font-weight);
// presentation attributes fill, stroke (#rgb, #rrggbb, #rrggbbaa, none, white,
// black), fill-, stroke- and opacity, stroke-width, stroke-dasharray,
// stroke-dashoffset, vector-effect="non-scaling-stroke", font-family, font-size,
// font-weight and text-anchor. Anything else is left out.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace lumora::platform {

class SvgPagePainter {
public:
    SvgPagePainter();
    ~SvgPagePainter();
    SvgPagePainter(const SvgPagePainter&) = delete;
    SvgPagePainter& operator=(const SvgPagePainter&) = delete;

    // Paints the document in the context's user space, one unit a CSS pixel. Answers
    // an empty text, or why the document could not be read.
    std::string paint(cairo_t* cr, std::string_view svg);

    struct Style;

private:
    using LayoutKey = std::tuple<std::string, std::string, double, bool>;
    static constexpr std::size_t kKeptTextMaxBytes = 24;

    PangoFontDescription* font(const std::string& family, double size, bool bold);
    // The text set in the font, a reference of the caller's own.
    PangoLayout* layout(const std::string& text, const std::string& family, double size, bool bold);
    void forget_layouts();

    // Its own font map, so a painter may run on any one thread.
    PangoFontMap* font_map_;
    PangoContext* context_;
    guint context_serial_ = 0;
    std::map<std::tuple<std::string, double, bool>, PangoFontDescription*> fonts_;
    std::map<LayoutKey, PangoLayout*> layouts_;

    friend class SvgPageWalk;
};

}  // namespace lumora::platform
