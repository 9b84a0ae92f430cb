#pragma once

// PDF files of the pages the page has drawn, written to the downloads folder without a
// dialog. One export runs at a time. The printer writes a hidden file beside the final
// one, which takes its name only once complete; a failed or cancelled export removes
// it, so no partial file is ever seen under the final name or left behind.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/pdf_export_request.h"
#include "platform/host.h"
#include "platform/pdf_printer.h"

namespace lumora::shell {

class PdfExports {
public:
    using Folder = std::function<std::optional<std::filesystem::path>()>;

    explicit PdfExports(Folder folder) : folder_(std::move(folder)) {}

    // Answers the written file's path, or why there is none. `printer` is the host's,
    // null where it has none.
    void start(platform::PdfPrinter* printer, PdfExportRequest request, platform::Respond respond);
    // Marks the running export cancelled; answers whether there was one.
    bool cancel();

private:
    Folder folder_;
    // The running export's own flag; shared with its completion.
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// The commands "print_to_pdf" and "cancel_print_to_pdf".
platform::Command print_to_pdf_command();
platform::Command cancel_print_to_pdf_command();

}  // namespace lumora::shell
