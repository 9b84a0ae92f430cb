#pragma once

// What the page may ask of a PDF export, checked field by field before anything is
// written: the file's name, the paper, its orientation, the margins and the pages.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/pdf_printer.h"

namespace lumora::shell {

struct Paper {
    std::string_view name;  // as the page names it
    double short_mm;
    double long_mm;
};

inline constexpr std::array<Paper, 5> kPapers{{
    {"A4", 210, 297},
    {"A3", 297, 420},
    {"A2", 420, 594},
    {"Letter", 215.9, 279.4},
    {"Tabloid", 279.4, 431.8},
}};

// Every paper keeps room between margins this wide: its short side is 210 mm or more.
inline constexpr double kMarginMaxMm = 100;
// Bytes of a file name before " (n)" and the extension are added; a file system's
// limit is 255.
inline constexpr std::size_t kFileNameMaxBytes = 180;
// All pages together.
inline constexpr std::size_t kDocumentMaxBytes = 256u << 20;
inline constexpr std::size_t kPagesMax = 5000;

struct PdfExportRequest {
    std::string file_name;  // ends in ".pdf"
    const Paper* paper = nullptr;
    bool landscape = false;
    platform::PdfMargins margins_mm;
    // One SVG drawing a page.
    std::vector<std::string> pages;

    // The paper's width and height as it lies.
    double width_mm() const { return landscape ? paper->long_mm : paper->short_mm; }
    double height_mm() const { return landscape ? paper->short_mm : paper->long_mm; }
};

// The request of {"file_name", "paper", "orientation", "margins_mm": {"top", "right",
// "bottom", "left"}, "pages": [svg...]}, or why it is refused. Nothing else may be present.
std::variant<PdfExportRequest, std::string> parse_pdf_export_request(const nlohmann::json& args);

// The first of "name.pdf", "name (2).pdf", "name (3).pdf"... in `folder` that `taken`
// says is free.
std::filesystem::path unique_file_path(
    const std::filesystem::path& folder, std::string_view file_name,
    const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace lumora::shell
