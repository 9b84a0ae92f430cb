#include "routes/exchange_routes.h"

#include <mutex>

#include "ExchangeError.h"
#include "TaskFileReader.h"
#include "XlsxTaskWriter.h"
#include "http/ApiError.h"
#include "http/UploadFile.h"
#include "routes/ChangeSet.h"
#include "routes/Rescheduling.h"
#include "routes/RouteChecks.h"
#include "storage/CalendarStore.h"
#include "storage/ExchangeStore.h"
#include "storage/ProjectStore.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"

namespace gantt {

namespace {

constexpr std::size_t kMaxUploadBytes = 20 * 1024 * 1024;
constexpr const char* kXlsxType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The exchange layer reports its faults in its own type; here they become the
// service's errors, so the router answers them like any other.
Router::Handler exchange_handler(Router::Handler handler) {
    return [handler = std::move(handler)](RequestContext& context) {
        try {
            handler(context);
        } catch (const exchange::ExchangeError& error) {
            throw ApiError(error.status(), error.detail());
        }
    };
}

// What an import request carries: the first part named "file" and an
// optional project_id field. The file streams to disk as it arrives.
struct ImportUpload {
    UploadFile file;
    bool has_file = false;
    std::optional<std::string> project_field;
};

void read_upload(const RequestContext& context, ImportUpload& upload) {
    constexpr std::size_t kMaxFieldBytes = 64;
    enum class Part { File, ProjectId, Other } part = Part::Other;
    bool too_large = false;
    const bool complete = context.read_form(
        [&](const httplib::MultipartFormData& header) {
            part = Part::Other;
            if (header.name == "file" && !upload.has_file) {
                upload.has_file = true;
                part = Part::File;
            } else if (header.name == "project_id" && !upload.project_field) {
                upload.project_field.emplace();
                part = Part::ProjectId;
            }
            return true;
        },
        [&](const char* data, std::size_t size) {
            if (part == Part::File) {
                too_large = upload.file.size() + size > kMaxUploadBytes;
                if (!too_large) upload.file.append(data, size);
            } else if (part == Part::ProjectId) {
                too_large = upload.project_field->size() + size > kMaxFieldBytes;
                if (!too_large) upload.project_field->append(data, size);
            }
            return !too_large;
        });
    if (too_large) throw ApiError::too_large("文件过大：导入文件不能超过 20 MB");
    if (!complete || !upload.has_file) {
        throw ApiError::bad_request("请以 multipart/form-data 上传名为 file 的文件");
    }
}

// The project named by the query or a form field, else the one whose tasks
// this session listed last.
std::int64_t import_project(RequestContext& context, const ImportUpload& upload) {
    const auto& request = context.request;
    if (request.has_param("project_id")) return context.query_id("project_id");
    if (upload.project_field) {
        const auto id = parse_id(*upload.project_field);
        if (!id) throw ApiError::bad_request("参数 project_id 必须是编号");
        return *id;
    }
    if (context.session->last_project_id) return *context.session->last_project_id;
    throw ApiError::bad_request("未指定导入的项目：请先打开一个项目，或在请求中提供 project_id");
}

// Unpacking and checking a file takes memory in proportion to the upload, so
// imports take turns: a burst of hostile uploads cannot add up.
std::mutex& import_turn() {
    static std::mutex turn;
    return turn;
}

}  // namespace

void register_exchange_routes(Router& router) {
    router.get("/api/export/tasks", Router::Access::LoggedIn,
               exchange_handler([](RequestContext& context) {
                   const auto project_id = context.query_id("project_id");
                   std::vector<exchange::ExchangeTask> rows;
                   {
                       Transaction tx(context.db(), Transaction::Mode::Read);
                       require_project(context.db(), project_id);
                       rows = ExchangeStore(context.db()).export_rows(project_id);
                       tx.commit();
                   }
                   context.response.set_header("Content-Disposition",
                                               "attachment; filename=\"tasks.xlsx\"");
                   context.response.set_content(exchange::XlsxTaskWriter().write(rows), kXlsxType);
               }));

    router.post(
        "/api/import/tasks", Router::Access::LoggedIn,
        exchange_handler([](RequestContext& context) {
            if (!context.request.is_multipart_form_data()) {
                throw ApiError::bad_request("请以 multipart/form-data 上传名为 file 的文件");
            }
            ImportUpload upload;
            read_upload(context, upload);
            const auto project_id = import_project(context, upload);

            exchange::ExchangeBundle bundle;
            {
                std::lock_guard turn(import_turn());
                bundle = exchange::TaskFileReader().read(upload.file.bytes());
            }
            Transaction tx(context.db());
            require_project(context.db(), project_id);
            ChangeSet change(context, project_id, "导入");
            // A backup restored into an empty project brings back its calendar
            // and scheduling switch; a project with tasks keeps its own.
            if (bundle.scheduling && TaskStore(context.db()).span(project_id).count == 0) {
                CalendarStore(context.db())
                    .save(project_id,
                          {bundle.scheduling->working_weekdays, bundle.scheduling->exceptions});
                ProjectStore(context.db())
                    .set_auto_schedule(project_id, bundle.scheduling->auto_schedule);
            }
            const auto count = ExchangeStore(context.db()).import_bundle(project_id, bundle);
            Rescheduling(context.db(), project_id).run_all();
            change.count(static_cast<int>(count));
            change.close();
            tx.commit();
            context.reply_json({{"message", "成功导入 " + std::to_string(count) + " 个任务"}});
        }));
}

}  // namespace gantt
