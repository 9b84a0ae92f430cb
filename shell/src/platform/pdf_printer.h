#pragma once

// Writes an HTML document to a PDF file through the web view's own printing, without
// any dialog: vector pages, text kept as text, fonts embedded by the engine. The
// document is laid out by the engine's print rules (CSS @page included); the job's
// paper and margins are the printer's, which the document should agree with.

#include <filesystem>
#include <functional>
#include <string>

namespace lumora::platform {

struct PdfMargins {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
};

struct PdfPrintJob {
    std::string html;
    // A PWG media name ("iso_a4", "na_letter").
    std::string paper;
    bool landscape = false;
    PdfMargins margins_mm;
    // Written, or replaced, as a whole by the printer.
    std::filesystem::path output;
};

class PdfPrinter {
public:
    virtual ~PdfPrinter() = default;
    // Starts printing and returns; `done` runs once on the UI thread, with an empty text
    // when the file is complete and with the reason otherwise.
    virtual void print(PdfPrintJob job, std::function<void(std::string error)> done) = 0;
};

}  // namespace lumora::platform
