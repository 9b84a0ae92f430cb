#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/pdf_printer.h"

namespace lumora::platform {

// Paints the pages with cairo and Pango on a thread of their own; `done` comes back
// through the default main context.
std::shared_ptr<PdfPrinter> make_cairo_pdf_printer();

// Writes the job's file on the calling thread, stopping before the next page once the
// job is cancelled or `stop` is set; answers an empty text or why there is no file.
std::string write_pdf(const PdfPrintJob& job, const std::atomic<bool>& stop);

}  // namespace lumora::platform
