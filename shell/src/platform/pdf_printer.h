#pragma once

// Writes pages the interface has drawn to a PDF file, without any dialog: vector pages,
// text kept as text, each font embedded as a subset of the glyphs used. Each page is
// one SVG drawing in CSS pixels, placed at the page's top-left margin corner.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumora::platform {

struct PdfMargins {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
};

struct PdfPrintJob {
    // One SVG document a page, in order.
    std::vector<std::string> pages;
    // The paper as it lies, turned to its orientation.
    double width_mm = 0;
    double height_mm = 0;
    PdfMargins margins_mm;
    // The document's title.
    std::string title;
    // Written, or replaced, as a whole by the printer.
    std::filesystem::path output;
    // Set from the UI thread to stop before the next page.
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

class PdfPrinter {
public:
    virtual ~PdfPrinter() = default;
    // Starts printing and returns; `done` runs once on the UI thread, with an empty text
    // when the file is complete and with the reason otherwise.
    virtual void print(PdfPrintJob job, std::function<void(std::string error)> done) = 0;
};

}  // namespace lumora::platform
