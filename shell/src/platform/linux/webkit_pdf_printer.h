#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/pdf_printer.h"

namespace lumora::platform {

// Prints in views of the host's web context that are never shown and run no script.
std::shared_ptr<PdfPrinter> make_webkit_pdf_printer(WebKitWebContext* context);

}  // namespace lumora::platform
