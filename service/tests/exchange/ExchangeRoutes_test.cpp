/*
 * Drives the import, export and backup routes of a running service over HTTP. The round-trip tests
 * build a project, take its workbook or backup, upload that into another project and compare the
 * two after replacing ids, which differ between projects. Other tests cover how the target project
 * is chosen and the need for a token. A table of bad files then checks that a refused upload
 * leaves the project as it was. Uploads go through upload(), and comparable() and tree_of() bring
 * task lists into a form that can be compared.
 */
#include <gtest/gtest.h>

#include <random>

#include "ArchiveBuilder.h"
#include "TestService.h"
#include "XlsxReader.h"

namespace gantt::test {
namespace {

using nlohmann::json;

// Builds the whole query string, question mark included, so it can be appended only to a path that
// has no query yet.
std::string q(std::int64_t project_id) {
    return "?project_id=" + std::to_string(project_id);
}

class ExchangeRoutesTest : public ApiTest {
protected:
    // The base set-up has to run first, because the client is made with the port of service_.
    void SetUp() override {
        ApiTest::SetUp();
        http_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
        http_->set_tcp_nodelay(true);
        http_->set_read_timeout(120);
        http_->set_write_timeout(120);
    }

    // An empty `token` stands for the session of api_, so this helper cannot send a request
    // without an Authorization header. `extra` adds form fields after the file.
    Reply upload(const std::string& content, const std::string& query = "",
                 const std::string& token = "", httplib::MultipartFormDataItems extra = {}) {
        // CSV, JSON and XLSX contents all go out under this same neutral name and type, so the
        // service has to tell the format from the bytes.
        httplib::MultipartFormDataItems items{
            {"file", content, "upload.bin", "application/octet-stream"}};
        items.insert(items.end(), extra.begin(), extra.end());
        httplib::Headers headers{
            {"Authorization", "Bearer " + (token.empty() ? api_->token() : token)}};
        const auto result = http_->Post("/api/import/tasks" + query, headers, items);
        Reply reply;
        // Without any response the Reply goes back as constructed, and the caller's check of the
        // status is what reports it.
        if (!result) return reply;
        reply.status = result->status;
        reply.text = result->body;
        reply.headers = result->headers;
        // The false turns off exceptions: a body that is not JSON becomes a discarded value, for
        // which is_object() is false, and `text` still shows what came back.
        reply.body = json::parse(result->body, nullptr, false);
        return reply;
    }

    // Checks the type and the file name of the download on the way, so tests that export through
    // here cover those headers too.
    std::string export_bytes(std::int64_t project_id) {
        const auto result = http_->Get("/api/export/tasks" + q(project_id),
                                       {{"Authorization", "Bearer " + api_->token()}});
        EXPECT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"),
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        EXPECT_NE(result->get_header_value("Content-Disposition").find("tasks.xlsx"),
                  std::string::npos);
        return result->body;
    }

    // A project of three linked tasks, two of them assigned.
    std::int64_t sample_project() {
        const auto project = create_project("源项目");
        const auto zhang = create_resource(project, "张三");
        const auto li = create_resource(project, "李四");
        // The leading "=" would make this name a formula if it were written to the sheet
        // carelessly, and the notes contain a line break. Both have to survive the round trip as
        // plain text.
        const auto a = create_task(project, {{"name", "=HYPERLINK(\"x\")"},
                                             {"progress", 30},
                                             {"status", "in_progress"},
                                             {"assignee_id", zhang},
                                             {"notes", "第一行\n第二行"},
                                             {"color", "#22c55e"}});
        const auto b = create_task(project, {{"name", "评审"},
                                             {"start_date", "2024-02-29"},
                                             {"end_date", "2024-03-01"},
                                             {"status", "delayed"},
                                             {"dependencies", {a}},
                                             {"assignee_id", li}});
        // One link gives only its predecessor and takes the default kind, the other sets type and
        // lag, so both ways of writing a link in the workbook come up.
        create_task(
            project,
            {{"name", "上线"},
             {"is_milestone", true},
             {"status", "completed"},
             {"progress", 100},
             {"links",
              {{{"predecessor_id", a}}, {{"predecessor_id", b}, {"type", "FF"}, {"lag", -1}}}}});
        return project;
    }

    // Tasks compared by what users see: ids replaced by list positions.
    static json comparable(const json& tasks) {
        // The positions are collected in a pass of their own, because a link may point at a task
        // further down the list. If tasks 7, 8 and 9 come in that order, a link to 8 becomes a
        // link to 1.
        std::map<std::int64_t, int> position;
        for (size_t i = 0; i < tasks.size(); ++i)
            position[tasks[i]["id"].get<std::int64_t>()] = static_cast<int>(i);
        json out = json::array();
        for (const auto& t : tasks) {
            json links = json::array();
            for (const auto& link : t["links"]) {
                // at() throws for a predecessor missing from the list, so a link that leads out of
                // the project fails the test and does not pass as position 0.
                links.push_back({position.at(link["predecessor_id"].get<std::int64_t>()),
                                 link["type"], link["lag"]});
            }
            out.push_back({{"name", t["name"]},
                           {"start_date", t["start_date"]},
                           {"end_date", t["end_date"]},
                           {"progress", t["progress"]},
                           {"status", t["status"]},
                           {"notes", t["notes"]},
                           {"is_milestone", t["is_milestone"]},
                           {"assignee_name", t["assignee_name"]},
                           {"color", t["color"]},
                           {"links", links}});
        }
        return out;
    }

    // Each task by name: its parent's name, its place and whether it is a summary.
    static std::map<std::string, json> tree_of(const json& tasks) {
        // Names serve as keys here, so the tasks compared must have different names. All names are
        // gathered first, since the lookup of a parent must not depend on the order of the list.
        std::map<std::int64_t, std::string> names;
        for (const auto& t : tasks) names[t.at("id")] = t.at("name");
        std::map<std::string, json> tree;
        for (const auto& t : tasks) {
            tree[t.at("name")] = {t.at("parent_id").is_null() ? "" : names[t.at("parent_id")],
                                  t.at("position"), t.at("is_summary")};
        }
        return tree;
    }

    std::unique_ptr<httplib::Client> http_;
};

TEST_F(ExchangeRoutesTest, ExportedWorkbookImportsBackIntoAnotherProject) {
    const auto source = sample_project();
    const std::string bytes = export_bytes(source);
    const auto table = exchange::XlsxReader().read(bytes);
    // One header row and three tasks.
    ASSERT_EQ(table.rows.size(), 4u);
    // Columns count from 0: 1 is the name, 5 the status and 8 the predecessors.
    EXPECT_EQ(table.rows[1].at(1)->text, "=HYPERLINK(\"x\")");
    EXPECT_EQ(table.rows[2].at(5)->text, "已逾期");
    // Predecessors are written as row numbers, not ids. "1" is the plain link to the first task,
    // and "2FF-1" is the link to the second with type FF and lag -1.
    EXPECT_EQ(table.rows[3].at(8)->text, "1、2FF-1");

    const auto target = create_project("目标项目");
    create_resource(target, "张三");  // an existing person is reused, a missing one added
    const auto reply = upload(bytes, q(target));
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.body, json({{"message", "成功导入 3 个任务"}}));
    EXPECT_EQ(comparable(list_tasks(target)), comparable(list_tasks(source)));
    // 张三 was there before and 李四 came with the file. A third entry would mean that 张三 had been
    // added again.
    EXPECT_EQ(api_->get("/api/resources" + q(target)).body.size(), 2u);
}

TEST_F(ExchangeRoutesTest, BackupRestoresTasksLinksAndAssigneesUnderNewIds) {
    const auto source = sample_project();
    const auto backup = api_->post("/api/backup" + q(source), json::object());
    ASSERT_EQ(backup.status, 200);

    const auto target = create_project("恢复");
    // The reply of the backup route is itself the file to restore, here written with indentation.
    const auto reply = upload(backup.body.dump(2), q(target));
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.body.at("message"), "成功导入 3 个任务");
    const auto restored = list_tasks(target);
    EXPECT_EQ(comparable(restored), comparable(list_tasks(source)));
    // Both projects live in the same service, so a restored task that kept the old assignee id
    // would point at a person of the source project.
    for (const auto& task : restored) {
        if (!task["assignee_id"].is_null()) {
            EXPECT_NE(task["assignee_id"], backup.body["resources"][0]["id"]) << "ids are new";
        }
    }
    const auto people = api_->get("/api/resources" + q(target)).body;
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0]["name"], "张三");
}

// A restore into an empty project brings back how it was scheduled; a
// project that already has tasks keeps its own calendar and switch.
TEST_F(ExchangeRoutesTest, BackupRestoresTheCalendarSwitchAndModesIntoAnEmptyProject) {
    const auto source = sample_project();
    const std::string calendar = "/api/projects/" + std::to_string(source) + "/calendar";
    // Differs from a new project's calendar in both the weekdays and the exception, so the
    // restored values cannot be mistaken for defaults.
    const json monday_to_friday = {{"working_weekdays", {1, 2, 3, 4, 5}},
                                   {"exceptions", {{{"date", "2024-05-01"}, {"working", false}}}}};
    ASSERT_EQ(api_->put(calendar, monday_to_friday).status, 200);
    const auto first = list_tasks(source)[0].at("id").get<std::int64_t>();
    ASSERT_EQ(api_->put("/api/tasks/" + std::to_string(first), {{"manual", true}}).status, 200);
    ASSERT_EQ(api_->put("/api/projects/" + std::to_string(source) + "/scheduling",
                        {{"auto_schedule", true}})
                  .status,
              200);
    const auto backup = api_->post("/api/backup" + q(source), json::object()).body;
    EXPECT_EQ(backup.at("format_version"), 3);

    // Gathers all that describes the scheduling of a project into one JSON value: the calendar,
    // the automatic switch and the two mode fields of each task, in list order. The project id is
    // removed because it differs between the projects compared.
    const auto scheduled = [&](std::int64_t project) {
        json out = api_->get("/api/projects/" + std::to_string(project) + "/calendar").body;
        out.erase("project_id");
        for (const auto& p : api_->get("/api/projects").body) {
            if (p.at("id") == project) out["auto_schedule"] = p.at("auto_schedule");
        }
        for (const auto& t : list_tasks(project)) {
            out["tasks"].push_back({t.at("manual"), t.at("not_before")});
        }
        return out;
    };
    const auto empty = create_project("恢复");
    ASSERT_EQ(upload(backup.dump(), q(empty)).status, 200);
    EXPECT_EQ(comparable(list_tasks(empty)), comparable(list_tasks(source)));
    EXPECT_EQ(scheduled(empty), scheduled(source));

    // One task is enough to make the project count as used. The restore still succeeds, but the
    // switch stays off and all seven weekdays stay working, although the backup says on and Monday
    // to Friday.
    const auto busy = create_project("已有任务");
    create_task(busy);
    ASSERT_EQ(upload(backup.dump(), q(busy)).status, 200);
    const auto kept = scheduled(busy);
    EXPECT_EQ(kept.at("auto_schedule"), false);
    EXPECT_EQ(kept.at("working_weekdays"), json({1, 2, 3, 4, 5, 6, 7}));
}

// The tree comes back below the target's own tasks, places dense.
TEST_F(ExchangeRoutesTest, BackupRestoresTheTreeAfterTheProjectsOwnTasks) {
    const auto source = create_project("源项目");
    const auto s = create_task(source, {{"name", "S"}});
    create_task(source, {{"name", "C"}});
    create_task(source, {{"name", "B"}, {"parent_id", s}});
    // Position 0 puts A ahead of B, which was created first, so the order of creation alone cannot
    // give the expected result.
    create_task(source, {{"name", "A"}, {"parent_id", s}, {"position", 0}});
    const auto backup = api_->post("/api/backup" + q(source), json::object()).body;

    const auto target = create_project("目标");
    create_task(target, {{"name", "X"}});
    ASSERT_EQ(upload(backup.dump(), q(target)).status, 200);
    // X keeps place 0, which moves S from 0 to 1 and C from 1 to 2. Places below S count from 0
    // within their parent and do not shift.
    EXPECT_EQ(tree_of(list_tasks(target)), (std::map<std::string, json>{{"X", {"", 0, false}},
                                                                        {"S", {"", 1, true}},
                                                                        {"C", {"", 2, false}},
                                                                        {"A", {"S", 0, false}},
                                                                        {"B", {"S", 1, false}}}));
}

// The workbook lists the outline depth-first with its levels and WBS codes,
// and an import rebuilds the tree, rolling summaries up from their leaves.
TEST_F(ExchangeRoutesTest, WorkbookCarriesTheOutlineBothWays) {
    // The tasks are created as B, A, A2, A1, A11, while the outline reads A, A1, A11, A2, B. An
    // export in order of creation or of ids would therefore fail.
    const auto source = create_project("源项目");
    const auto b = create_task(source, {{"name", "B"}});
    const auto a = create_task(source, {{"name", "A"}, {"position", 0}});
    create_task(source, {{"name", "A2"}, {"parent_id", a}});
    const auto a1 = create_task(source, {{"name", "A1"}, {"parent_id", a}, {"position", 0}});
    create_task(source, {{"name", "A11"}, {"parent_id", a1}, {"dependencies", {b}}});
    const std::string bytes = export_bytes(source);
    std::vector<json> rows;
    for (const auto& row : exchange::XlsxReader().read(bytes).rows) {
        // The columns are the row number, name, outline level, WBS code and predecessors. An empty
        // cell has no entry, so at(8) is tested before use. A11 depends on B, which the outline
        // puts in row 5, hence the "5" expected below.
        rows.push_back({row.at(0)->number, row.at(1)->text, row.at(11)->number, row.at(12)->text,
                        row.at(8) ? row.at(8)->text : ""});
    }
    rows.erase(rows.begin());  // the header
    EXPECT_EQ(rows, (std::vector<json>{{1, "A", 1, "1", ""},
                                       {2, "A1", 2, "1.1", ""},
                                       {3, "A11", 3, "1.1.1", "5"},
                                       {4, "A2", 2, "1.2", ""},
                                       {5, "B", 1, "2", ""}}));

    const auto target = create_project("目标");
    ASSERT_EQ(upload(bytes, q(target)).status, 200);
    EXPECT_EQ(tree_of(list_tasks(target)), tree_of(list_tasks(source)));

    // A summary's own dates in the file give way to its subtree's.
    const auto fresh = create_project("新项目");
    // The last column holds the outline level, so X and Y at level 2 become children of S above
    // them.
    ASSERT_EQ(upload("任务名称,开始日期,结束日期,进度,大纲级别\n"
                     "S,2024-01-01,2024-01-01,0,1\n"
                     "X,2024-03-04,2024-03-05,100,2\n"
                     "Y,2024-03-06,2024-03-07,0,2\n",
                     q(fresh))
                  .status,
              200);
    const auto summary = list_tasks(fresh).at(0);
    EXPECT_EQ(summary.at("name"), "S");
    EXPECT_EQ(summary.at("start_date"), "2024-03-04");
    EXPECT_EQ(summary.at("end_date"), "2024-03-07");
    // X is at 100 and Y at 0, and both last two days, so the result is 50 whether or not the mean
    // is weighted by length.
    EXPECT_EQ(summary.at("progress"), 50);
}

TEST_F(ExchangeRoutesTest, ProjectComesFromQueryFormFieldOrLastListedTasks) {
    const std::string csv = "任务名称,开始日期,结束日期\nA,2024-01-01,2024-01-02\n";
    const auto first = create_project("一");
    const auto second = create_project("二");

    // A fresh session that has listed nothing must name the project.
    const auto fresh = service_->logged_in_client();
    const auto unknown = upload(csv, "", fresh.token());
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.body.at("detail"),
              "未指定导入的项目：请先打开一个项目，或在请求中提供 project_id");

    // Listing the tasks makes `second` the project this session last looked at, and the upload
    // below, which names none, goes there.
    list_tasks(second);
    ASSERT_EQ(upload(csv).status, 200);
    // The form field wins over the remembered project, which is still `second`. The query in the
    // next upload does the same.
    ASSERT_EQ(upload(csv, "", "", {{"project_id", std::to_string(first), "", ""}}).status, 200);
    ASSERT_EQ(upload(csv, q(first)).status, 200);
    // Two named uploads reached `first` and one unnamed upload reached `second`. These listings
    // move the remembered project themselves, so they have to follow the uploads.
    EXPECT_EQ(list_tasks(first).size(), 2u);
    EXPECT_EQ(list_tasks(second).size(), 1u);
    EXPECT_EQ(upload(csv, q(9999)).status, 404);
}

TEST_F(ExchangeRoutesTest, UploadNeedsAValidToken) {
    const auto project = create_project();
    EXPECT_EQ(upload("任务名称,开始日期,结束日期\n", q(project), "not-a-token").status, 401);
    // Sent directly through http_, because upload() adds an Authorization header to every request.
    EXPECT_EQ(http_
                  ->Post("/api/import/tasks" + q(project),
                         httplib::MultipartFormDataItems{{"file", "x", "a.csv", "text/csv"}})
                  ->status,
              401);
}

// The seed is fixed and the standard defines the output of mt19937, so the bytes are the same on
// each run and cannot by chance start like a known format.
std::string random_bytes(size_t n) {
    std::mt19937 rng(11);
    std::string s(n, '\0');
    for (auto& ch : s) ch = static_cast<char>(rng());
    return s;
}

// Deflate shrinks 64 MiB of one repeated character to well under 1 MB, so the upload passes the
// size limit and only a check on the unpacked size or the ratio can refuse it.
std::string zip_bomb() {
    auto b = exchange::testing::ArchiveBuilder::workbook("");
    b.entries["xl/worksheets/sheet1.xml"] = std::string(64u << 20, '0');
    return b.build();
}

// `make` is a function and not a ready string, so the large contents are built only when their own
// test runs. The name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
struct BadFile {
    const char* name;
    std::string (*make)();
    int status;
    const char* detail;  // nullptr: any detail
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

// In just_over_limit the file is a single byte longer than 20 MiB, the smallest size that must be
// refused, and the message has to name the limit. The entries with a null detail only need some
// explanation in the reply.
const BadFile kBadFiles[] = {
    {"empty", [] { return std::string(); }, 400, "文件为空"},
    {"truncated_zip",
     [] {
         // The end record of a zip without a comment takes the last 22 bytes, so cutting 40
         // removes it whole, while the start still looks like a zip.
         auto z = exchange::testing::ArchiveBuilder::workbook("").build();
         return z.substr(0, z.size() - 40);
     },
     400, "文件已损坏或不完整，无法作为 XLSX 读取"},
    {"zip_bomb", zip_bomb, 400, "文件解压后过大或压缩比异常，已拒绝导入"},
    {"doctype",
     [] {
         auto b = exchange::testing::ArchiveBuilder::workbook("");
         // The entity is declared but not used anywhere, so it is the declaration alone that has
         // to cause the refusal.
         b.entries["xl/worksheets/sheet1.xml"] =
             "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]><worksheet><sheetData/></worksheet>";
         return b.build();
     },
     400, "文件中的 XML 含有 DOCTYPE 声明，已拒绝导入（xl/worksheets/sheet1.xml）"},
    {"missing_column", [] { return std::string("任务名称,开始日期\nA,2024-01-01\n"); }, 400,
     "缺少必需的列「结束日期」"},
    {"invalid_date_after_valid_rows",
     [] {
         // Rows count from 1 with the header included, so C is row 4. A and B before it are valid,
         // which shows whether an import that fails late leaves earlier rows behind.
         return std::string(
             "任务名称,开始日期,结束日期\nA,2024-01-01,2024-01-02\nB,2024-01-03,2024-01-04\n"
             "C,2023-02-29,2024-01-05\n");
     },
     400, "第 4 行「开始日期」: 不是有效日期「2023-02-29」"},
    {"too_large", [] { return std::string(25u << 20, 'a'); }, 413, nullptr},
    {"just_over_limit", [] { return std::string((20u << 20) + 1, 'a'); }, 413,
     "文件过大：导入文件不能超过 20 MB"},
    {"random_bytes", [] { return random_bytes(65536); }, 400, "不支持的文件格式"},
    {"gbk_csv",
     [] {
         return std::string(
             "\xC8\xCE\xCE\xF1\xC3\xFB\xB3\xC6,\xBF\xAA\xCA\xBC\xC8\xD5\xC6\xDA\r\n");
     },
     400, "文件不是 UTF-8 编码的 CSV：请在表格程序中另存为“CSV UTF-8”后再导入"},
    {"deep_json", [] { return "{\"tasks\":" + std::string(500000, '[') + "}"; }, 400, nullptr},
};

class BadFileTest : public ExchangeRoutesTest, public ::testing::WithParamInterface<BadFile> {};

// The project starts with one task and no people, so the counts at the end reveal a partial import
// of either. The last request shows that the service still answers after the bad file.
TEST_P(BadFileTest, IsRefusedAndNothingIsImported) {
    const auto project = create_project();
    create_task(project, {{"name", "原有任务"}});
    const auto reply = upload(GetParam().make(), q(project));
    EXPECT_EQ(reply.status, GetParam().status) << reply.text;
    // Asserted, because value() throws on JSON that is not an object, such as the discarded result
    // of a body that could not be parsed.
    ASSERT_TRUE(reply.body.is_object()) << reply.text;
    if (GetParam().detail) {
        EXPECT_EQ(reply.body.value("detail", ""), GetParam().detail);
    } else {
        EXPECT_FALSE(reply.body.value("detail", "").empty());
    }
    EXPECT_EQ(list_tasks(project).size(), 1u);
    EXPECT_EQ(api_->get("/api/resources" + q(project)).body.size(), 0u);
    EXPECT_EQ(service_->client().get("/api/health").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Uploads, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gantt::test
