/*
 * Sends a table of unacceptable requests to one running service and checks that each is refused
 * with the right status and a Chinese detail, and leaves the data as it was. The suite setup
 * creates two projects with a task and a resource each and records their ids under placeholders
 * such as {T1}. Each case fills those ids into its path and body, takes a snapshot through the
 * API, sends the request and compares a second snapshot with the first. Since the cases share that
 * data, one that got through would also disturb those after it.
 */
#include <gtest/gtest.h>

#include <regex>

#include "TestService.h"

namespace gantt::test {
namespace {

using nlohmann::json;

// One row of the table, written as an aggregate, so the order of the fields matters. The last two
// have defaults and can be left off; a row that needs make_body but no fixed detail has to pass
// nullptr for detail.
struct BadRequest {
    const char* name;
    const char* method;
    std::string path;  // {P1} {T1} {R1} {P2} {T2} {R2} stand for the fixture's ids
    std::string body;
    int status;
    // When null, the test only asks that the detail contain Chinese text.
    const char* detail = nullptr;  // the exact detail, where the table fixes it
    // Builds a body too large to keep in the table: every test process of the
    // suite registers the whole table, so it is made only by the case that sends it.
    std::string (*make_body)() = nullptr;
};

// gtest prints the parameter with this when a case fails. The cut at 80 bytes keeps the
// 100,000-byte nested body out of the log, and rows that use make_body show an empty body.
std::ostream& operator<<(std::ostream& out, const BadRequest& request) {
    return out << request.method << " " << request.path << " " << request.body.substr(0, 80);
}

// One service shared by the table: every case must leave its data unchanged.
class BadInputTest : public ::testing::TestWithParam<BadRequest> {
protected:
    // gtest calls this once before the first case of the suite in a process, not before each case.
    // The order matters: the service needs the directory, and the client needs the service.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        service_ = new TestService(dir_->path());
        // Logged in, so the requests get past the token check and are refused for their own
        // content.
        api_ = new ApiClient(service_->logged_in_client());
        // at() throws when the reply has no id, so a failed creation stops the setup here instead
        // of leaving a bad id for the cases to use.
        const auto project = [](const char* name) {
            return api_->post("/api/projects", {{"name", name}}).body.at("id").get<std::int64_t>();
        };
        const auto resource = [](std::int64_t p) {
            return api_->post("/api/resources", {{"name", "人"}, {"project_id", p}})
                .body.at("id")
                .get<std::int64_t>();
        };
        // The stored dates matter to the table. An end date of 2024-04-30 falls before this start,
        // and a start date of 2024-05-03 falls after this end, so a PUT that gives only one date
        // must be checked against the stored other one.
        const auto task = [](std::int64_t p) {
            return api_
                ->post("/api/tasks", {{"name", "任务"},
                                      {"start_date", "2024-05-01"},
                                      {"end_date", "2024-05-02"},
                                      {"project_id", p}})
                .body.at("id")
                .get<std::int64_t>();
        };
        // The projects come first because the tasks and resources below need their ids, read back
        // as ids_[0] and ids_[1]. Keep these two at the front.
        ids_ = {{"{P1}", project("一")}, {"{P2}", project("二")}};
        ids_.push_back({"{T1}", task(ids_[0].second)});
        ids_.push_back({"{T2}", task(ids_[1].second)});
        ids_.push_back({"{R1}", resource(ids_[0].second)});
        ids_.push_back({"{R2}", resource(ids_[1].second)});
        // Gives the first project a baseline, so the snapshots have one to compare and a case that
        // removed it would be noticed.
        api_->post("/api/baselines", {{"name", "基线"}, {"project_id", ids_[0].second}});
    }
    // Reverse order of creation: the client goes before the service it talks to, and the service
    // before the directory it was given.
    static void TearDownTestSuite() {
        delete api_;
        delete service_;
        delete dir_;
    }

    // Plain find and replace: the table's largest body is 22 MB, and a regex over it takes
    // minutes in the unoptimised sanitizer build.
    static std::string fill(std::string text) {
        // Replaces every occurrence of each placeholder. The search resumes after the inserted
        // digits, so with a task id of 7, "/api/tasks/{T1}" becomes "/api/tasks/7" and the 7 is
        // not scanned again. Text without placeholders comes back unchanged.
        for (const auto& [placeholder, id] : ids_) {
            const std::string value = std::to_string(id);
            for (auto at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + value.size()))
                text.replace(at, placeholder.size(), value);
        }
        return text;
    }

    // Reads the state back through the API as one JSON value, so two snapshots can be compared
    // with ==. It needs ids_ to be filled. Data that none of these routes return is not covered; a
    // new kind of data has to be added here to be protected by the cases.
    static json everything() {
        json all;
        all["projects"] = api_->get("/api/projects").body;
        // The placeholder serves twice: as it stands it is the key in the snapshot, and filled in
        // it is the id in the query, for example "?project_id=1".
        for (const auto& key : {"{P1}", "{P2}"}) {
            const auto q = fill(std::string("?project_id=") + key);
            all[key]["tasks"] = api_->get("/api/tasks" + q).body;
            all[key]["resources"] = api_->get("/api/resources" + q).body;
            all[key]["baselines"] = api_->get("/api/baselines" + q).body;
            all[key]["calendar"] =
                api_->get(fill(std::string("/api/projects/") + key + "/calendar")).body;
            all[key]["schedule"] =
                api_->get(fill(std::string("/api/projects/") + key + "/schedule")).body;
        }
        return all;
    }

    // Static because gtest makes a new fixture object for each case while the service has to
    // outlive them all. Raw pointers let the teardown choose the moment and order of destruction.
    static inline TempDir* dir_ = nullptr;
    static inline TestService* service_ = nullptr;
    static inline ApiClient* api_ = nullptr;
    // Placeholder and id pairs, in the order the setup created them; fill() goes through the whole
    // list.
    static inline std::vector<std::pair<std::string, std::int64_t>> ids_;
};

// The snapshot is taken before the request and again after it, so the case does not depend on what
// ran earlier, only on its own request changing nothing.
TEST_P(BadInputTest, IsRefusedWithAChineseDetailAndChangesNothing) {
    const auto& request = GetParam();
    const json before = everything();
    const std::string path = fill(request.path);
    // A generated body goes through fill() as well, because one built with task_body() still
    // contains {P1}.
    const std::string body = fill(request.make_body ? request.make_body() : request.body);
    const std::string method = request.method;
    Reply reply;
    if (method == "GET") reply = api_->get(path);
    // Sent as raw text, so broken JSON and invalid UTF-8 reach the service exactly as the table
    // has them.
    if (method == "POST") reply = api_->post_text(path, body);
    // put() is given a JSON value, not text. The first parse has exceptions turned off and yields
    // a discarded value for invalid input; such a body is then sent as a JSON string. Because the
    // text is parsed here first, a key repeated in a PUT row would not reach the service twice.
    if (method == "PUT")
        reply =
            api_->put(path, json::parse(body, nullptr, false).is_discarded() ? json(body)
                                                                             : json::parse(body));
    if (method == "DELETE") reply = api_->del(path);

    EXPECT_EQ(reply.status, request.status) << reply.text;
    // ASSERT rather than EXPECT: the lines below read "detail" from the object and would throw if
    // it were missing.
    ASSERT_TRUE(reply.body.is_object()) << reply.text;
    ASSERT_TRUE(reply.body.contains("detail")) << reply.text;
    const std::string detail = reply.body.at("detail");
    // Matches single bytes. In UTF-8 the lead bytes E4 to E9 begin the three-byte characters
    // U+4000 to U+9FFF, which take in the common Chinese characters. Continuation bytes lie
    // between 80 and BF, so they cannot match by accident.
    EXPECT_TRUE(std::regex_search(detail, std::regex("[\\xE4-\\xE9]"))) << detail;  // CJK text
    if (request.detail) {
        EXPECT_EQ(detail, request.detail);
    }
    // Catches a request that was refused only after part of it had been stored, such as
    // PutLaterFieldBad, where a valid new name comes before an impossible date.
    EXPECT_EQ(everything(), before);
    // The service must still answer after the request, which matters most for the deeply nested
    // and the very large bodies.
    EXPECT_EQ(api_->get("/api/health").status, 200);
}

// Builds a valid task and appends the overrides, which must start with a comma or be empty. An
// override may repeat a key: with ,"name":5 the object holds "name" twice, and the case relies on
// the later value being the one that counts. {P1} stays in the text until fill() replaces it.
std::string task_body(const std::string& overrides) {
    return R"({"name":"新任务","start_date":"2024-05-01","end_date":"2024-05-03","project_id":{P1})" +
           overrides + "}";
}

// 50,000 arrays inside one another, 100,000 bytes in all. The brackets balance, so this is
// well-formed JSON and its depth is what sets it apart from the MalformedJson row.
const std::string kDeep = std::string(50000, '[') + std::string(50000, ']');

// Bad values expect 400, unknown ids in the path or query 404, and oversized bodies 413. Inside a
// body the two differ: an unknown project is 404, but an unknown assignee or predecessor is 400.
// HugeId has more digits than a 64-bit integer can hold and must still read as not found. The 413
// rows send about 1.1 MB inside a valid task and 22 MiB of spaces. A new row needs a unique name
// of letters, digits or underscores, since it becomes the test name, and must be a request the
// service refuses.
INSTANTIATE_TEST_SUITE_P(
    Requests, BadInputTest,
    ::testing::Values(
        BadRequest{"MalformedJson", "POST", "/api/tasks", R"({"name":)", 400},
        BadRequest{"NotAnObject", "POST", "/api/tasks", "[1,2]", 400},
        BadRequest{"DeepJson", "POST", "/api/tasks", kDeep, 400},
        BadRequest{"InvalidUtf8", "POST", "/api/tasks", task_body(",\"notes\":\"\xff\xfe\""), 400},
        BadRequest{"MissingName", "POST", "/api/tasks",
                   R"({"start_date":"2024-05-01","end_date":"2024-05-03","project_id":{P1}})", 400},
        BadRequest{"BlankName", "POST", "/api/tasks", task_body(R"(,"name":"  ")"), 400},
        BadRequest{"NameNotText", "POST", "/api/tasks", task_body(R"(,"name":5)"), 400},
        BadRequest{"NotADay", "POST", "/api/tasks", task_body(R"(,"start_date":"2023-02-29")"),
                   400},
        BadRequest{"SlashedDate", "POST", "/api/tasks", task_body(R"(,"end_date":"2024/05/03")"),
                   400},
        BadRequest{"NullDate", "POST", "/api/tasks", task_body(R"(,"start_date":null)"), 400},
        BadRequest{"ProgressTooHigh", "POST", "/api/tasks", task_body(R"(,"progress":101)"), 400},
        BadRequest{"ProgressNegative", "POST", "/api/tasks", task_body(R"(,"progress":-1)"), 400},
        BadRequest{"ProgressFraction", "POST", "/api/tasks", task_body(R"(,"progress":50.5)"), 400},
        BadRequest{"ProgressText", "POST", "/api/tasks", task_body(R"(,"progress":"50")"), 400},
        BadRequest{"UnknownStatus", "POST", "/api/tasks", task_body(R"(,"status":"done")"), 400},
        BadRequest{"BadColour", "POST", "/api/tasks", task_body(R"(,"color":"#12345")"), 400},
        BadRequest{"ColourName", "POST", "/api/tasks", task_body(R"(,"color":"red")"), 400},
        BadRequest{"MilestoneText", "POST", "/api/tasks", task_body(R"(,"is_milestone":"yes")"),
                   400},
        BadRequest{"AssigneeText", "POST", "/api/tasks", task_body(R"(,"assignee_id":"{R1}")"),
                   400},
        BadRequest{"AssigneeOfOtherProject", "POST", "/api/tasks",
                   task_body(R"(,"assignee_id":{R2})"), 400},
        BadRequest{"AssigneeUnknown", "POST", "/api/tasks", task_body(R"(,"assignee_id":999999)"),
                   400},
        BadRequest{"LinkToOtherProject", "POST", "/api/tasks",
                   task_body(R"(,"dependencies":[{T2}])"), 400},
        BadRequest{"LinkUnknown", "POST", "/api/tasks", task_body(R"(,"dependencies":[999999])"),
                   400},
        BadRequest{"LinksNotAList", "POST", "/api/tasks", task_body(R"(,"dependencies":"{T1}")"),
                   400},
        BadRequest{"LinkNotAnId", "POST", "/api/tasks", task_body(R"(,"dependencies":["a"])"), 400},
        BadRequest{"ProjectMissing", "POST", "/api/tasks",
                   R"({"name":"x","start_date":"2024-05-01","end_date":"2024-05-03"})", 400},
        BadRequest{"ProjectAsText", "POST", "/api/tasks", task_body(R"(,"project_id":"{P1}")"),
                   400},
        BadRequest{"ProjectUnknown", "POST", "/api/tasks", task_body(R"(,"project_id":999999)"),
                   404},
        BadRequest{"PutBadProgress", "PUT", "/api/tasks/{T1}", R"({"progress":200})", 400},
        BadRequest{"PutBlankName", "PUT", "/api/tasks/{T1}", R"({"name":""})", 400},
        BadRequest{"PutSelfLink", "PUT", "/api/tasks/{T1}", R"({"dependencies":[{T1}]})", 400},
        BadRequest{"PutLinkElsewhere", "PUT", "/api/tasks/{T1}", R"({"dependencies":[{T2}]})", 400},
        BadRequest{"PutOtherId", "PUT", "/api/tasks/{T1}", R"({"id":{T2},"name":"x"})", 400},
        BadRequest{"PutOtherProject", "PUT", "/api/tasks/{T1}", R"({"project_id":{P2}})", 400},
        BadRequest{"PutLaterFieldBad", "PUT", "/api/tasks/{T1}",
                   R"({"name":"改名","end_date":"2024-02-30"})", 400},
        BadRequest{"EndBeforeStart", "POST", "/api/tasks", task_body(R"(,"end_date":"2024-04-30")"),
                   400, "结束日期不能早于开始日期"},
        BadRequest{"PutEndBeforeStoredStart", "PUT", "/api/tasks/{T1}",
                   R"({"end_date":"2024-04-30"})", 400, "结束日期不能早于开始日期"},
        BadRequest{"PutStartAfterStoredEnd", "PUT", "/api/tasks/{T1}",
                   R"({"start_date":"2024-05-03"})", 400, "结束日期不能早于开始日期"},
        BadRequest{"PutBothDatesReversed", "PUT", "/api/tasks/{T1}",
                   R"({"start_date":"2024-06-02","end_date":"2024-06-01"})", 400,
                   "结束日期不能早于开始日期"},
        BadRequest{"PutUnknownTask", "PUT", "/api/tasks/999999", R"({"name":"x"})", 404},
        BadRequest{"DeleteUnknownTask", "DELETE", "/api/tasks/999999", "", 404},
        BadRequest{"DeleteUnknownResource", "DELETE", "/api/resources/999999", "", 404},
        BadRequest{"DeleteUnknownBaseline", "DELETE", "/api/baselines/999999", "", 404},
        BadRequest{"HugeId", "DELETE", "/api/tasks/99999999999999999999999", "", 404},
        BadRequest{"TasksWithoutProject", "GET", "/api/tasks", "", 400},
        BadRequest{"TasksOfTextProject", "GET", "/api/tasks?project_id=abc", "", 400},
        BadRequest{"TasksOfUnknownProject", "GET", "/api/tasks?project_id=999999", "", 404},
        BadRequest{"DashboardOfUnknownProject", "GET", "/api/dashboard?project_id=999999", "", 404},
        BadRequest{"ResourcesOfUnknownProject", "GET", "/api/resources?project_id=999999", "", 404},
        BadRequest{"ProjectBlankName", "POST", "/api/projects", R"({"name":" ","color":"#6366f1"})",
                   400},
        BadRequest{"ProjectBadColour", "POST", "/api/projects", R"({"name":"x","color":"#zzzzzz"})",
                   400},
        BadRequest{"ProjectNullColour", "POST", "/api/projects", R"({"name":"x","color":null})",
                   400},
        BadRequest{"ProjectDescriptionNumber", "POST", "/api/projects",
                   R"({"name":"x","description":5})", 400},
        BadRequest{"ResourceBlankName", "POST", "/api/resources",
                   R"({"name":"","project_id":{P1}})", 400},
        BadRequest{"ResourceUnknownProject", "POST", "/api/resources",
                   R"({"name":"x","project_id":999999})", 404},
        BadRequest{"BaselineBlankName", "POST", "/api/baselines",
                   R"({"name":"","project_id":{P1}})", 400},
        BadRequest{"BaselineWithoutProject", "POST", "/api/baselines", R"({"name":"x"})", 400},
        BadRequest{"BackupUnknownProject", "POST", "/api/backup?project_id=999999", "", 404},
        BadRequest{
            "JsonBodyTooLarge", "POST", "/api/tasks", "", 413, nullptr,
            [] { return task_body(",\"notes\":\"" + std::string(1100 * 1024, 'x') + "\""); }},
        BadRequest{"RequestTooLarge", "POST", "/api/projects", "", 413, nullptr,
                   [] { return std::string(22 * 1024 * 1024, ' '); }},
        BadRequest{"PasswordNotText", "POST", "/api/auth/login",
                   R"({"username":"admin","password":5})", 400},
        BadRequest{"CalendarWithoutWeekdays", "PUT", "/api/projects/{P1}/calendar",
                   R"({"exceptions":[]})", 400},
        BadRequest{"CalendarWeekdayOutOfRange", "PUT", "/api/projects/{P1}/calendar",
                   R"({"working_weekdays":[1,8]})", 400,
                   "working_weekdays 应为 1（周一）到 7（周日）的整数数组"},
        BadRequest{"CalendarWithoutWorkingDay", "PUT", "/api/projects/{P1}/calendar",
                   R"({"working_weekdays":[]})", 400, "工作日历至少需要一个工作日"},
        BadRequest{
            "CalendarExceptionNotADay", "PUT", "/api/projects/{P1}/calendar",
            R"({"working_weekdays":[1],"exceptions":[{"date":"2026-02-29","working":false}]})", 400,
            "例外日期无效「2026-02-29」"},
        BadRequest{"CalendarExceptionTwice", "PUT", "/api/projects/{P1}/calendar",
                   R"({"working_weekdays":[1],"exceptions":[{"date":"2026-10-01","working":false},
                                                            {"date":"2026-10-01","working":true}]})",
                   400, "例外日期重复: 2026-10-01"},
        BadRequest{"CalendarExceptionWithoutKind", "PUT", "/api/projects/{P1}/calendar",
                   R"({"working_weekdays":[1],"exceptions":[{"date":"2026-10-01"}]})", 400},
        BadRequest{"CalendarOfUnknownProject", "PUT", "/api/projects/999999/calendar",
                   R"({"working_weekdays":[1]})", 404},
        BadRequest{"IcsNotACalendar", "POST", "/api/calendar/ics", R"({"text":"hello"})", 400},
        BadRequest{"LinkTypeUnknown", "PUT", "/api/tasks/{T1}",
                   R"({"links":[{"predecessor_id":{T1},"type":"XX"}]})", 400,
                   "前置任务类型无效，应为 FS、SS、FF 或 SF"},
        BadRequest{"LinkLagTooLarge", "PUT", "/api/tasks/{T1}",
                   R"({"links":[{"predecessor_id":{T1},"lag":10000}]})", 400,
                   "前置任务间隔应为 -9999 到 9999 的整数"},
        BadRequest{"LinkWithoutPredecessor", "PUT", "/api/tasks/{T1}", R"({"links":[{"lag":1}]})",
                   400},
        BadRequest{"LinkToAnotherProject", "PUT", "/api/tasks/{T1}",
                   R"({"links":[{"predecessor_id":{T2},"type":"SS"}]})", 400},
        BadRequest{"DurationAndEndDate", "PUT", "/api/tasks/{T1}",
                   R"({"duration":3,"end_date":"2024-05-09"})", 400, "工期与结束日期只能给出其一"},
        BadRequest{"DurationZero", "PUT", "/api/tasks/{T1}", R"({"duration":0})", 400,
                   "工期应为 1 到 36500 的整数"},
        BadRequest{"NotBeforeNotADay", "PUT", "/api/tasks/{T1}", R"({"not_before":"2024-02-30"})",
                   400},
        BadRequest{"SchedulingNotABoolean", "PUT", "/api/projects/{P1}/scheduling",
                   R"({"auto_schedule":"yes"})", 400},
        BadRequest{"SchedulingOfUnknownProject", "PUT", "/api/projects/999999/scheduling",
                   R"({"auto_schedule":true})", 404},
        BadRequest{"UnknownPath", "GET", "/api/nothing", "", 404}),
    [](const ::testing::TestParamInfo<BadRequest>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gantt::test
