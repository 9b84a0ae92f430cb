/*
 * Exports pages to a PDF in the download folder, one export at a time. The start method checks its
 * conditions, has the printer write to a temporary file and returns; the done callback later
 * checks that file, renames it to a free name and answers the page. A shared flag links the
 * running job, the callback and cancel.
 */
#include "app/pdf_export.h"

#include <chrono>
#include <fstream>
#include <system_error>
#include <utility>

#include "app/identity.h"
#include "logging/log.h"
#include "platform/folders.h"

namespace lumora::shell {
namespace {

auto log() {
    return logging::get(kLogTarget);
}

// A complete file of the printer starts as every PDF does.
bool looks_like_pdf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    // A file shorter than five bytes fails the read and counts as no PDF.
    return in.read(head, sizeof head) && std::string_view(head, sizeof head) == "%PDF-";
}

}  // namespace

void PdfExports::start(platform::PdfPrinter* printer, PdfExportRequest request,
                       platform::Respond respond) {
    // The flag's presence means that an export is running, whether or not it has been cancelled.
    if (cancelled_) return respond(platform::CommandResult::failed("已有 PDF 正在导出"));
    if (!printer) return respond(platform::CommandResult::failed("无法打印"));
    const auto folder = folder_();
    if (!folder) return respond(platform::CommandResult::failed("找不到下载文件夹"));
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) {
        return respond(platform::CommandResult::failed("无法创建下载文件夹: " + error.message()));
    }
    // Lies in the target folder itself, so the final rename stays within one directory.
    const auto part = platform::create_temp_file(*folder, "." + request.file_name, error);
    if (error)
        return respond(platform::CommandResult::failed("无法写入下载文件夹: " + error.message()));

    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    platform::PdfPrintJob job{.pages = std::move(request.pages),
                              .width_mm = request.width_mm(),
                              .height_mm = request.height_mm(),
                              .margins_mm = request.margins_mm,
                              .title = request.file_name.substr(0, request.file_name.size() - 4),
                              .output = part,
                              .cancelled = cancelled};
    const auto pages = job.pages.size();
    // Runs when the printer is finished. It captures this, so the PdfExports object must outlive
    // the job.
    auto done = [this, cancelled, part, folder = *folder, name = request.file_name, respond, pages,
                 started = std::chrono::steady_clock::now()](std::string failure) {
        // Frees the slot before any answer goes out, on failure too. The comparison keeps a late
        // callback from clearing the flag of another export.
        if (cancelled_ == cancelled) cancelled_.reset();
        // A cancel wins even if the printer finished without an error, but a failure it did report
        // keeps its own message.
        if (failure.empty() && cancelled->load()) failure = "已取消";
        if (failure.empty() && !looks_like_pdf(part)) failure = "打印结果不是 PDF 文件";
        std::error_code ec;
        std::filesystem::path target;
        while (failure.empty()) {
            target = unique_file_path(folder, name, [](const std::filesystem::path& p) {
                std::error_code ignored;
                // Looks at the link itself, so a symlink with a missing target still counts as a
                // taken name.
                return std::filesystem::exists(std::filesystem::symlink_status(p, ignored));
            });
            // Another program may create the name between the check and this call, so the rename
            // must refuse to overwrite.
            ec = platform::rename_without_replacing(part, target);
            if (ec == std::errc::file_exists) continue;  // taken meanwhile: the next name
            if (ec) failure = ec.message();
            break;
        }
        if (!failure.empty()) {
            // No failed or cancelled export leaves its partial file behind on purpose; an error
            // while removing it does not change the answer.
            std::filesystem::remove(part, ec);
            log()->error("PDF 导出失败: {}", failure);
            return respond(platform::CommandResult::failed(failure));
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        log()->info("PDF 已导出: {} ({} 页, {:.2f} 秒)", target.string(), pages, took.count());
        respond(platform::CommandResult::ok(target.string()));
    };
    log()->info("正在导出 PDF: {}", request.file_name);
    printer->print(std::move(job), std::move(done));
}

bool PdfExports::cancel() {
    if (!cancelled_) return false;
    // Only asks the job to stop. The slot stays taken until the callback runs, so a new export is
    // refused until then.
    cancelled_->store(true);
    return true;
}

platform::Command print_to_pdf_command() {
    return [](platform::App& app, const nlohmann::json& args, platform::Respond respond) {
        auto request = parse_pdf_export_request(args);
        // The parser returns either a refusal text or a request, and a refusal is answered before
        // any export state is touched.
        if (auto* refusal = std::get_if<std::string>(&request)) {
            return respond(platform::CommandResult::failed(*refusal));
        }
        // The printer is looked up as a pointer that may be null, which start turns into a failed
        // answer.
        app.state<PdfExports>().start(app.find_state<platform::PdfPrinter>(),
                                      std::move(std::get<PdfExportRequest>(request)),
                                      std::move(respond));
    };
}

platform::Command cancel_print_to_pdf_command() {
    return platform::immediate([](platform::App& app) {
        return nlohmann::ordered_json(app.state<PdfExports>().cancel());
    });
}

}  // namespace lumora::shell
