#include "platform/linux/svg_page_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/linux/cairo_pdf_printer.h"
#include "temp_dir.h"

namespace lumora::platform {
namespace {

// A page painted on a white 100 × 60 picture, one pixel a CSS pixel.
class Painted {
public:
    explicit Painted(const std::string& svg)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 60)) {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        error = SvgPagePainter().paint(cr, svg);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~Painted() { cairo_surface_destroy(surface_); }

    // "#rrggbb" of a pixel.
    std::string at(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        const auto pixel = *reinterpret_cast<const uint32_t*>(row + 4 * x);
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", pixel & 0xffffff);
        return text;
    }

    // Pixels whose channels differ widely: colour, not the grey of text.
    int coloured() const {
        int count = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 100; ++x) {
                const auto c = std::stoul(at(x, y).substr(1), nullptr, 16);
                const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
                count += std::max({r, g, b}) - std::min({r, g, b}) > 90;
            }
        }
        return count;
    }

    // Pixels of a column range that are not white.
    int inked(int x0, int x1) const {
        int count = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = x0; x < x1; ++x) count += at(x, y) != "#ffffff";
        }
        return count;
    }

    std::string error;

private:
    cairo_surface_t* surface_;
};

TEST(SvgPagePainter, PlacesShapesAsTheViewportsAndClipsSay) {
    // The nested viewport doubles everything and starts at (10, 0); the group's clip
    // keeps the left half of the wide blue bar; a dashed rectangle's paint is translucent.
    const Painted page(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="60">
        <defs><clipPath id="c"><rect x="0" y="0" width="20" height="30"/></clipPath></defs>
        <svg x="10" y="0" width="80" height="60" viewBox="0 0 40 30">
          <rect x="0" y="0" width="10" height="10" fill="#f00"/>
          <g clip-path="url(#c)"><rect x="0" y="15" width="40" height="5" fill="#0000ff"/></g>
          <line x1="30" y1="0" x2="30" y2="30" stroke="#00ff00" stroke-width="2"/>
          <polygon points="20,22 25,27 20,30" fill="#000000"/>
        </svg>
        <rect x="0" y="50" width="8" height="8" fill="#ff000080"/>
        <path d="M1,40 H8 V48 H1 Z" fill="none" stroke="#000" stroke-width="2"/>
      </svg>)svg");
    ASSERT_EQ(page.error, "");
    const std::pair<std::pair<int, int>, std::string> expected[] = {
        {{15, 5}, "#ff0000"},   // the doubled red square: 10..30 × 0..20
        {{31, 21}, "#ffffff"},  // past it
        {{35, 35}, "#0000ff"},  // the bar inside the clip
        {{60, 35}, "#ffffff"},  // the bar cut by the clip
        {{70, 10}, "#00ff00"},  // the line at x = 30 → 70, 4 pixels wide
        {{5, 0}, "#ffffff"},    // left of the viewport
        {{4, 54}, "#ff7f7f"},   // half-transparent red on white
        {{0, 44}, "#000000"},   // the path's left edge
        {{4, 44}, "#ffffff"},   // inside the unfilled path
    };
    for (const auto& [point, colour] : expected) {
        EXPECT_EQ(page.at(point.first, point.second), colour)
            << "at " << point.first << "," << point.second;
    }
}

TEST(SvgPagePainter, SetsTextByItsAnchorAndRefusesWhatIsNotSvg) {
    // "end" ends the text at x = 50: ink left of it, none right of it.
    const Painted text(R"svg(<svg width="100" height="60" font-size="14">
        <text x="50" y="30" text-anchor="end" fill="#333">甘特<tspan dx="2" font-weight="700">行页</tspan></text>
      </svg>)svg");
    ASSERT_EQ(text.error, "");
    EXPECT_GT(text.inked(0, 50), 30);
    EXPECT_EQ(text.inked(51, 100), 0);

    EXPECT_NE(Painted("<svg><rect></svg>").error, "");
    EXPECT_EQ(Painted("<html/>").error, "页面不是 SVG");
}

TEST(SvgPagePainter, DrawsEmojiInColourThoughThePageNamesNoEmojiFont) {
    // The page names no emoji font: the emoji is drawn in colour all the same, not as a
    // box, beside text in the text's own grey.
    const std::pair<std::string, bool> cases[] = {{"🚀", true}, {"2026", false}, {"甘特", false}};
    for (const auto& [text, colour] : cases) {
        const Painted page(
            R"svg(<svg width="100" height="60" font-family="'DejaVu Sans', 'Droid Sans Fallback', sans-serif" font-size="24"><text x="4" y="40" fill="#333333">)svg" +
            text + "</text></svg>");
        ASSERT_EQ(page.error, "");
        EXPECT_GT(page.inked(0, 100), 40) << text;
        EXPECT_EQ(page.coloured() > 40, colour) << text;
    }
}

std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CairoPdfPrinter, WritesEveryPageWithSubsetFontsUnlessStopped) {
    test::TempDir dir;
    const std::string page =
        R"svg(<svg width="400" height="300" font-family="DejaVu Sans, Droid Sans Fallback" font-size="10">
        <rect x="10" y="10" width="100" height="20" fill="#3b82f6"/><text x="12" y="24">甘特图 1%</text></svg>)svg";
    PdfPrintJob job{.pages = {page, page, page},
                    .width_mm = 297,
                    .height_mm = 210,
                    .margins_mm = {10, 10, 10, 10},
                    .title = "计划",
                    .output = dir.path() / "out.pdf",
                    .cancelled = nullptr};
    std::atomic<bool> stop{false};
    ASSERT_EQ(write_pdf(job, stop), "");
    const std::string pdf = read(job.output);
    ASSERT_TRUE(pdf.starts_with("%PDF-"));
    const std::regex page_object(R"(/Type /Page\b)");
    EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page_object), {}), 3);
    // One subset of the font (its name tagged) for all three pages.
    const std::regex font(R"(/BaseFont /([A-Z]{6})\+DroidSansFallback)");
    std::set<std::string> subsets;
    for (auto m = std::sregex_iterator(pdf.begin(), pdf.end(), font); m != std::sregex_iterator();
         ++m) {
        subsets.insert((*m)[1]);
    }
    EXPECT_EQ(subsets.size(), 1u);
    EXPECT_LT(pdf.size(), 60'000u);

    stop = true;
    EXPECT_EQ(write_pdf(job, stop), "已取消");
    job.pages = {page, "<svg"};
    stop = false;
    EXPECT_NE(write_pdf(job, stop), "");
}

}  // namespace
}  // namespace lumora::platform
