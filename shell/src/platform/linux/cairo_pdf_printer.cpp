// PDF files from cairo's PDF surface: the pages are painted from their SVG drawings,
// text set by Pango, so cairo subsets every font once for the whole file.

#include "platform/linux/cairo_pdf_printer.h"

#include <cairo-pdf.h>
#include <glib.h>

#include <memory>
#include <thread>
#include <utility>

#include "platform/linux/svg_page_painter.h"

namespace lumora::platform {
namespace {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kPointsPerPx = 72.0 / 96;

class CairoPdfPrinter final : public PdfPrinter {
public:
    ~CairoPdfPrinter() override {
        stop_.store(true);
        if (worker_.joinable()) worker_.join();
    }

    void print(PdfPrintJob job, std::function<void(std::string)> done) override {
        // The previous job has answered, or is about to: its thread ends at once.
        if (worker_.joinable()) worker_.join();
        worker_ = std::thread([this, job = std::move(job), done = std::move(done)]() mutable {
            auto answer = std::make_unique<std::function<void()>>(
                [done = std::move(done), error = write_pdf(job, stop_)]() mutable {
                    done(std::move(error));
                });
            g_idle_add(
                +[](gpointer call) -> gboolean {
                    std::unique_ptr<std::function<void()>> f(
                        static_cast<std::function<void()>*>(call));
                    (*f)();
                    return G_SOURCE_REMOVE;
                },
                answer.release());
        });
    }

private:
    std::thread worker_;
    // Set as the app ends: a job still running stops as a cancelled one does.
    std::atomic<bool> stop_{false};
};

cairo_status_t write_to(void* file, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(file)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

std::string write_pdf(const PdfPrintJob& job, const std::atomic<bool>& stop) {
    const auto stopped = [&] { return stop.load() || (job.cancelled && job.cancelled->load()); };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(job.output.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) return "无法写入文件";
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        write_to, file.get(), job.width_mm * kPointsPerMm, job.height_mm * kPointsPerMm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, job.title.c_str());
    cairo_t* cr = cairo_create(surface);
    std::string error;
    {
        SvgPagePainter painter;
        for (const std::string& page : job.pages) {
            if (stopped()) {
                error = "已取消";
                break;
            }
            // A white ground first: cairo gathers the area each operation covers into
            // one region per page, cheap once that region is the whole page and
            // otherwise slower with every piece a page adds.
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_save(cr);
            cairo_translate(cr, job.margins_mm.left * kPointsPerMm,
                            job.margins_mm.top * kPointsPerMm);
            cairo_scale(cr, kPointsPerPx, kPointsPerPx);
            error = painter.paint(cr, page);
            cairo_restore(cr);
            if (!error.empty()) break;
            cairo_show_page(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (error.empty() && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error =
            std::string("PDF 写入失败: ") + cairo_status_to_string(cairo_surface_status(surface));
    }
    cairo_surface_destroy(surface);
    if (std::fclose(file.release()) != 0 && error.empty()) error = "PDF 写入失败";
    return error;
}

std::shared_ptr<PdfPrinter> make_cairo_pdf_printer() {
    return std::make_shared<CairoPdfPrinter>();
}

}  // namespace lumora::platform
