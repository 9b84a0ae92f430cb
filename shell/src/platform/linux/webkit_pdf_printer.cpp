// PDF files from WebKitGTK's printing: the document is loaded into a view of its own,
// kept off screen with script off, and printed to a file by GTK's file printer.

#include "platform/linux/webkit_pdf_printer.h"

#include <gtk/gtk.h>

#include <utility>

namespace lumora::platform {
namespace {

// Longest a document may take from loading to its file being complete.
constexpr guint kJobTimeoutSeconds = 300;

// One document being printed; it ends itself once it has answered.
class PrintJob {
public:
    // Wires the whole job up before start(), so no load signal can arrive unheard. The object has
    // to live on the heap, since finish() ends in a delete of it.
    PrintJob(WebKitWebContext* context, PdfPrintJob job, std::function<void(std::string)> done)
        : job_(std::move(job)), done_(std::move(done)) {
        WebKitSettings* settings =
            webkit_settings_new_with_settings("enable-javascript", FALSE, "enable-page-cache",
                                              FALSE, "enable-html5-local-storage", FALSE, nullptr);
        // The web context can be set only while the view is being constructed, which is why it is
        // passed to g_object_new.
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                             "settings", settings, nullptr));
        // The view holds its own reference to the settings.
        g_object_unref(settings);
        window_ = gtk_offscreen_window_new();
        // The container takes over the view's floating reference, so view_ stays valid exactly as
        // long as window_ keeps it.
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        gtk_widget_show_all(window_);

        g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
        g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
        timeout_ = g_timeout_add_seconds(kJobTimeoutSeconds, on_timeout, this);
    }

    void start() { webkit_web_view_load_html(view_, job_.html.c_str(), "about:blank"); }

private:
    // Private, so that the idle callback queued by finish() is what ends a job. Signal handlers go
    // before the objects that emit them, because tearing down the view or the operation must not
    // call back into a half-destroyed job.
    ~PrintJob() {
        if (timeout_ != 0) g_source_remove(timeout_);
        if (operation_) {
            g_signal_handlers_disconnect_by_data(operation_, this);
            g_object_unref(operation_);
        }
        g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(window_);
    }

    static void on_load_failed(WebKitWebView*, WebKitLoadEvent, char*, GError* error,
                               gpointer self) {
        static_cast<PrintJob*>(self)->finish(std::string("无法载入打印文档: ") + error->message);
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        // WebKit reports LOAD_FINISHED after a failed load as well; print() sorts that case out
        // through answered_.
        if (event == WEBKIT_LOAD_FINISHED) static_cast<PrintJob*>(self)->print();
    }

    static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
        static_cast<PrintJob*>(self)->finish("打印进程意外结束");
    }

    static gboolean on_timeout(gpointer self) {
        auto* job = static_cast<PrintJob*>(self);
        // Returning G_SOURCE_REMOVE drops this source, so the id is cleared first and the
        // destructor does not try to remove it again.
        job->timeout_ = 0;
        // Nothing may write the file once the job has answered.
        webkit_web_view_terminate_web_process(job->view_);
        job->finish("打印超时");
        return G_SOURCE_REMOVE;
    }

    void print() {
        // Lets through one print per job: a second finished load finds operation_ set, and a load
        // that has already failed finds answered_ set.
        if (operation_ || answered_) return;
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_printer(settings, "Print to File");
        // Only an absolute path converts to a URI; a relative one gives null.
        gchar* uri = g_filename_to_uri(job_.output.c_str(), nullptr, nullptr);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");

        GtkPageSetup* page = gtk_page_setup_new();
        GtkPaperSize* paper = gtk_paper_size_new(job_.paper.c_str());
        gtk_page_setup_set_paper_size(page, paper);
        gtk_paper_size_free(paper);
        gtk_page_setup_set_orientation(
            page, job_.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
        gtk_page_setup_set_top_margin(page, job_.margins_mm.top, GTK_UNIT_MM);
        gtk_page_setup_set_right_margin(page, job_.margins_mm.right, GTK_UNIT_MM);
        gtk_page_setup_set_bottom_margin(page, job_.margins_mm.bottom, GTK_UNIT_MM);
        gtk_page_setup_set_left_margin(page, job_.margins_mm.left, GTK_UNIT_MM);

        operation_ = webkit_print_operation_new(view_);
        webkit_print_operation_set_print_settings(operation_, settings);
        webkit_print_operation_set_page_setup(operation_, page);
        // The operation keeps references of its own to the settings and the page setup.
        g_object_unref(settings);
        g_object_unref(page);
        g_signal_connect(operation_, "failed",
                         G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer self) {
                             auto* job = static_cast<PrintJob*>(self);
                             // Only noted here, since WebKit emits "finished" after "failed" and
                             // the answer is given there. The first message is kept.
                             if (job->error_.empty()) job->error_ = error->message;
                         }),
                         this);
        g_signal_connect(operation_, "finished",
                         G_CALLBACK(+[](WebKitPrintOperation*, gpointer self) {
                             auto* job = static_cast<PrintJob*>(self);
                             // error_ is still empty when nothing failed, and an empty text is
                             // what tells the caller the file is complete.
                             job->finish(job->error_);
                         }),
                         this);
        // Returns before the file is written; the outcome arrives through the two signals
        // connected above.
        webkit_print_operation_print(operation_);
    }

    // Answers once; the view goes when the event loop is next idle, outside its signals.
    void finish(std::string error) {
        // A failed load, a dead web process, the timeout and the end of printing can follow one
        // another; the first to get here decides the answer.
        if (answered_) return;
        answered_ = true;
        // Moved to a local so the callback outlives the job, should it run the main loop itself
        // and let the idle deletion happen meanwhile.
        auto done = std::move(done_);
        g_idle_add(
            +[](gpointer self) -> gboolean {
                delete static_cast<PrintJob*>(self);
                return G_SOURCE_REMOVE;
            },
            this);
        done(std::move(error));
    }

    PdfPrintJob job_;
    std::function<void(std::string)> done_;
    // Borrowed from window_, which owns it.
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
    // A reference of the job's own, null until print() has run.
    WebKitPrintOperation* operation_ = nullptr;
    std::string error_;
    // Zero once the timer has fired, so nothing is left to remove.
    guint timeout_ = 0;
    bool answered_ = false;
};

// Keeps no record of its jobs: each print() creates one that owns its data and deletes itself, so
// several may run side by side and outlast the printer.
class WebKitPdfPrinter final : public PdfPrinter {
public:
    explicit WebKitPdfPrinter(WebKitWebContext* context) : context_(context) {}

    void print(PdfPrintJob job, std::function<void(std::string)> done) override {
        (new PrintJob(context_, std::move(job), std::move(done)))->start();
    }

private:
    // Borrowed without taking a reference, so the context must stay alive for as long as print()
    // may be called.
    WebKitWebContext* context_;
};

}  // namespace

std::shared_ptr<PdfPrinter> make_webkit_pdf_printer(WebKitWebContext* context) {
    return std::make_shared<WebKitPdfPrinter>(context);
}

}  // namespace lumora::platform
