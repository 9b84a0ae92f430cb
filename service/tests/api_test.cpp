/*
 * Drives the HTTP API end to end, from projects, tasks, resources and baselines to calendars,
 * backups and sessions. Nearly every test uses the ApiTest fixture, which gives it a fresh service
 * with an empty project list and a client logged in as admin. A test sets up its records through
 * the API, then reads them back with separate requests, so it checks what was stored and not just
 * what a write answered. Only the test of old tasks reaches into the database file, to create a
 * state that the API refuses.
 */
#include <gtest/gtest.h>

#include "Service.h"
#include "TestService.h"
#include "storage/Database.h"

namespace gantt::test {
namespace {

using nlohmann::json;

// The query part that picks a project, appended to a route.
std::string q(std::int64_t project_id) {
    return "?project_id=" + std::to_string(project_id);
}

// Builds its own service instead of using the fixture, whose setup logs in first.
TEST(Health, AnswersBeforeLogin) {
    TempDir dir;
    TestService service(dir.path());
    const auto reply = service.client().get("/api/health");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.at("status"), "ok");
}

TEST_F(ApiTest, LoginAnswersTokenAndUserWithoutSecrets) {
    auto api = service_->client();
    const auto reply =
        api.post("/api/auth/login", {{"username", "admin"}, {"password", "tulip586"}});
    ASSERT_EQ(reply.status, 200);
    // At six bits a character, as in base64, 22 characters carry 132 bits while 21 would carry
    // just 126.
    EXPECT_GE(reply.body.at("token").get<std::string>().size(), 22u);  // >= 128 bits
    EXPECT_EQ(reply.body.at("user").at("username"), "admin");
    EXPECT_FALSE(reply.body.at("user").contains("password_hash"));
    // The fixture has logged in as the same user already, so this shows that each of the two
    // logins got its own token.
    EXPECT_NE(reply.body.at("token"), api_->token());
}

TEST_F(ApiTest, ProjectsAreListedNewestFirstWithCountsAndCreationTime) {
    EXPECT_EQ(api_->get("/api/projects").body, json::array());
    const auto first = create_project("甲");
    // Leaves out the description, which must come back as null, whereas create_project sends an
    // empty string that must stay one.
    const auto created = api_->post("/api/projects", {{"name", " 乙 "}, {"color", "#10b981"}});
    ASSERT_EQ(created.status, 201);
    EXPECT_EQ(created.body.at("name"), " 乙 ");  // kept exactly as typed
    EXPECT_EQ(created.body.at("description"), nullptr);
    // The task goes to the older project, so the counts 0 and 1 below also show that each count
    // belongs to its own row.
    create_task(first);

    const auto projects = api_->get("/api/projects").body;
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].at("id"), created.body.at("id"));
    EXPECT_EQ(projects[0].at("task_count"), 0);
    EXPECT_EQ(projects[1].at("id"), first);
    EXPECT_EQ(projects[1].at("task_count"), 1);
    EXPECT_EQ(projects[1].at("color"), "#6366f1");
    EXPECT_EQ(projects[1].at("description"), "");
    const std::string created_at = projects[1].at("created_at");
    // Ten characters of date, the T, eight of time and the Z make 20.
    EXPECT_EQ(created_at.size(), 20u) << created_at;  // 2024-05-01T08:00:00Z
    EXPECT_EQ(created_at.back(), 'Z');
}

// Tasks stored before the date order was checked still list, and still take
// edits that leave their dates alone; a date edit must put them in order.
TEST_F(ApiTest, OldTaskEndingBeforeItStartsStillListsAndSaves) {
    const auto project = create_project();
    const auto id = create_task(project);
    {
        // Opens the service's own file a second time and writes the row directly, since the API
        // would refuse an end before the start. The block closes this database again before the
        // next request.
        Database db(dir_->path() / Service::kDatabaseFile);
        db.acquire()->exec("UPDATE tasks SET end_date = '2024-04-01' WHERE id = " +
                           std::to_string(id));
    }
    EXPECT_EQ(list_tasks(project)[0].at("end_date"), "2024-04-01");
    const std::string path = "/api/tasks/" + std::to_string(id);
    // Neither field is a date, so the stored wrong order must not block the edit.
    EXPECT_EQ(api_->put(path, {{"name", "改名"}, {"progress", 10}}).status, 200);
    // The task starts on 2024-05-01, so an end one day earlier is refused, while an end on the
    // start day itself is accepted by the next request.
    EXPECT_EQ(api_->put(path, {{"end_date", "2024-04-30"}}).status, 400);
    EXPECT_EQ(api_->put(path, {{"end_date", "2024-05-01"}}).status, 200);
    EXPECT_EQ(list_tasks(project)[0].at("name"), "改名");
}

TEST_F(ApiTest, TaskLifecycleKeepsCreationOrderAndEveryField) {
    const auto project = create_project();
    const auto owner = create_resource(project, "李四");
    const auto a = create_task(project, {{"name", "设计"}});
    // Sets each optional field to something other than its default, so a field lost on the way to
    // the list shows up.
    const auto created = api_->post("/api/tasks", {{"name", "开发"},
                                                   {"start_date", "2024-05-02"},
                                                   {"end_date", "2024-05-04"},
                                                   {"progress", 40},
                                                   {"status", "in_progress"},
                                                   {"notes", "备注"},
                                                   {"is_milestone", true},
                                                   {"assignee_id", owner},
                                                   {"color", "#ef4444"},
                                                   {"dependencies", {a}},
                                                   {"project_id", project}});
    ASSERT_EQ(created.status, 201) << created.text;
    const auto b = created.body.at("id").get<std::int64_t>();
    // Names the newer task before the older one, so a list sorted by id would be noticed.
    const auto c = create_task(project, {{"name", "测试"}, {"dependencies", {b, a}}});

    const auto tasks = list_tasks(project);
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0].at("id"), a);
    EXPECT_EQ(tasks[2].at("id"), c);
    // Refers into the list read before any change; the expectations for the drag are built from
    // this copy.
    const json& task = tasks[1];
    EXPECT_EQ(task.at("name"), "开发");
    EXPECT_EQ(task.at("start_date"), "2024-05-02");
    EXPECT_EQ(task.at("end_date"), "2024-05-04");
    EXPECT_EQ(task.at("progress"), 40);
    EXPECT_EQ(task.at("status"), "in_progress");
    EXPECT_EQ(task.at("notes"), "备注");
    EXPECT_EQ(task.at("is_milestone"), true);
    EXPECT_EQ(task.at("assignee_id"), owner);
    EXPECT_EQ(task.at("assignee_name"), "李四");
    EXPECT_EQ(task.at("color"), "#ef4444");
    EXPECT_EQ(task.at("dependencies"), json::array({a}));
    EXPECT_EQ(tasks[2].at("dependencies"), json::array({b, a}));
    // Defaults of a minimal task.
    EXPECT_EQ(tasks[0].at("progress"), 0);
    EXPECT_EQ(tasks[0].at("status"), "not_started");
    EXPECT_EQ(tasks[0].at("notes"), nullptr);
    EXPECT_EQ(tasks[0].at("is_milestone"), false);
    EXPECT_EQ(tasks[0].at("assignee_name"), nullptr);
    EXPECT_EQ(tasks[0].at("dependencies"), json::array());

    // A drag sends only the dates; nothing else changes.
    auto moved = api_->put("/api/tasks/" + std::to_string(b),
                           {{"start_date", "2024-06-01"}, {"end_date", "2024-06-05"}});
    ASSERT_EQ(moved.status, 200) << moved.text;
    // Starting from the whole old record and comparing whole records makes the test fail on any
    // unintended change, not only on the fields named here.
    json expected = task;
    expected["start_date"] = "2024-06-01";
    expected["end_date"] = "2024-06-05";
    expected["not_before"] = "2024-06-01";  // where the planner placed it
    // One accepted update raises the version by exactly one, even though two dates changed.
    expected["version"] = task.at("version").get<int>() + 1;
    EXPECT_EQ(list_tasks(project)[1], expected);

    // The editor sends every field, id included.
    json edited = expected;
    // These two fields of the listed record are left out of the update; the id, version and dates
    // go along unchanged.
    edited.erase("assignee_name");
    edited.erase("project_id");
    edited["name"] = "开发二期";
    // Null clears an optional field, unlike leaving it out, which kept it in the drag above. For
    // links the empty array does the same.
    edited["notes"] = nullptr;
    edited["assignee_id"] = nullptr;
    edited["color"] = nullptr;
    edited["dependencies"] = json::array();
    ASSERT_EQ(api_->put("/api/tasks/" + std::to_string(b), edited).status, 200);
    const auto after = list_tasks(project)[1];
    EXPECT_EQ(after.at("name"), "开发二期");
    EXPECT_EQ(after.at("notes"), nullptr);
    EXPECT_EQ(after.at("assignee_name"), nullptr);
    EXPECT_EQ(after.at("color"), nullptr);
    EXPECT_EQ(after.at("dependencies"), json::array());

    // Deleting a task takes it out of the others' links.
    EXPECT_EQ(api_->del("/api/tasks/" + std::to_string(b)).status, 204);
    const auto left = list_tasks(project);
    ASSERT_EQ(left.size(), 2u);
    // The third task was linked to b and a in that order, so only a remains.
    EXPECT_EQ(left[1].at("dependencies"), json::array({a}));
    // A second delete finds nothing and must say so, not repeat the 204.
    EXPECT_EQ(api_->del("/api/tasks/" + std::to_string(b)).status, 404);
}

TEST_F(ApiTest, AwkwardTextSurvivesTheTaskList) {
    const auto project = create_project();
    // Mixes characters that JSON has to escape (quote, backslash, newline, tab, a raw control
    // byte) with a four-byte emoji and a closing script tag.
    const std::string name = "引号\" 反斜杠\\ 换行\n 制表\t 控制\x01 表情😀 </script>";
    create_task(project, {{"name", name}, {"notes", name}});
    const auto reply = api_->get("/api/tasks?project_id=" + std::to_string(project));
    // The client does not throw on malformed JSON but hands back a discarded value, so this has to
    // be checked before the body is indexed.
    ASSERT_FALSE(reply.body.is_discarded()) << reply.text;
    EXPECT_EQ(reply.body[0].at("name"), name);
    EXPECT_EQ(reply.body[0].at("notes"), name);
    // Headers are a multimap, so a content type set twice would count 2 here while header() would
    // still answer a single value.
    EXPECT_EQ(reply.headers.count("Content-Type"), 1u);
    EXPECT_EQ(reply.header("Content-Type"), "application/json; charset=utf-8");
}

TEST_F(ApiTest, DashboardCountsAndRoundsTheMeanProgress) {
    const auto project = create_project();
    // With no tasks the mean has no divisor and must come out as 0.
    EXPECT_EQ(api_->get("/api/dashboard" + q(project)).body,
              (json{{"total", 0}, {"completed", 0}, {"in_progress", 0}, {"avg_progress", 0}}));
    create_task(project, {{"progress", 100}, {"status", "completed"}});
    create_task(project, {{"progress", 0}, {"status", "in_progress"}});
    // The sum is 101 over 3 tasks, 33.67, which rounds to 34; cutting off the fraction would give
    // 33. The delayed task counts in the total but in neither of the two status counts.
    create_task(project, {{"progress", 1}, {"status", "delayed"}});
    EXPECT_EQ(api_->get("/api/dashboard" + q(project)).body,
              (json{{"total", 3}, {"completed", 1}, {"in_progress", 1}, {"avg_progress", 34}}));
}

TEST_F(ApiTest, DeletingAResourceClearsItsTasks) {
    const auto project = create_project();
    const auto first = create_resource(project, "王五");
    // Sends no role, which must come back as an empty string, with the version starting at 1.
    const auto created = api_->post("/api/resources", {{"name", "赵六"}, {"project_id", project}});
    ASSERT_EQ(created.status, 201);
    EXPECT_EQ(
        created.body,
        (json{{"id", created.body.at("id")}, {"name", "赵六"}, {"role", ""}, {"version", 1}}));
    create_task(project, {{"assignee_id", first}});

    const auto resources = api_->get("/api/resources" + q(project)).body;
    ASSERT_EQ(resources.size(), 2u);
    // The resource created first is also listed first, the reverse of the order of projects and
    // baselines.
    EXPECT_EQ(resources[0].at("id"), first);

    EXPECT_EQ(api_->del("/api/resources/" + std::to_string(first)).status, 204);
    // The task itself must survive the deletion and lose only its assignee, both the id and the
    // name looked up through it.
    const auto task = list_tasks(project)[0];
    EXPECT_EQ(task.at("assignee_id"), nullptr);
    EXPECT_EQ(task.at("assignee_name"), nullptr);
    EXPECT_EQ(api_->get("/api/resources" + q(project)).body.size(), 1u);
}

TEST_F(ApiTest, BaselineSnapshotsTheTasksAsTheyStoodNewestFirst) {
    const auto project = create_project();
    const auto task =
        create_task(project, {{"start_date", "2024-01-01"}, {"end_date", "2024-01-05"}});
    ASSERT_EQ(api_->post("/api/baselines", {{"name", "初版"}, {"project_id", project}}).status,
              201);
    // Changes the task between the two baselines, so the first snapshot must still show the 5th
    // and not the 9th.
    api_->put("/api/tasks/" + std::to_string(task), {{"end_date", "2024-01-09"}});
    create_task(project);
    ASSERT_EQ(api_->post("/api/baselines", {{"name", "二版"}, {"project_id", project}}).status,
              201);

    const auto baselines = api_->get("/api/baselines" + q(project)).body;
    ASSERT_EQ(baselines.size(), 2u);
    EXPECT_EQ(baselines[0].at("name"), "二版");
    // The second baseline was taken after another task was added, hence two tasks here and one in
    // the older snapshot.
    EXPECT_EQ(baselines[0].at("snapshot").size(), 2u);
    const auto& first = baselines[1];
    EXPECT_EQ(first.at("name"), "初版");
    // The snapshot must arrive as a real JSON array, not as a string holding JSON text.
    ASSERT_TRUE(first.at("snapshot").is_array());
    ASSERT_EQ(first.at("snapshot").size(), 1u);
    EXPECT_EQ(first.at("snapshot")[0].at("id"), task);
    EXPECT_EQ(first.at("snapshot")[0].at("end_date"), "2024-01-05");
    EXPECT_EQ(first.at("created_at").get<std::string>().back(), 'Z');

    const auto id = first.at("id").get<std::int64_t>();
    EXPECT_EQ(api_->del("/api/baselines/" + std::to_string(id)).status, 204);
    EXPECT_EQ(api_->get("/api/baselines" + q(project)).body.size(), 1u);
    EXPECT_EQ(api_->del("/api/baselines/" + std::to_string(id)).status, 404);
}

TEST_F(ApiTest, BackupHoldsTheWholeProjectAndNoSecrets) {
    const auto project = create_project("备份项目");
    const auto person = create_resource(project);
    const auto a = create_task(project, {{"assignee_id", person}});
    create_task(project, {{"dependencies", {a}}});
    api_->post("/api/baselines", {{"name", "基线"}, {"project_id", project}});
    // A task in a second project, which must not turn up among the two tasks expected below.
    create_task(create_project("别的项目"));

    // The project is named in the query, so the body can stay empty.
    const auto reply = api_->post_text("/api/backup" + q(project), "");
    ASSERT_EQ(reply.status, 200) << reply.text;
    const auto& backup = reply.body;
    EXPECT_EQ(backup.at("format_version"), 3);
    // No calendar was saved for this project, so the default with all seven weekdays is exported.
    EXPECT_EQ(backup.at("calendar").at("working_weekdays").size(), 7u);
    EXPECT_EQ(backup.at("project").at("auto_schedule"), false);
    EXPECT_TRUE(backup.at("exported_at").is_string());
    EXPECT_EQ(backup.at("project").at("name"), "备份项目");
    ASSERT_EQ(backup.at("tasks").size(), 2u);
    EXPECT_EQ(backup.at("tasks")[0].at("assignee_id"), person);
    EXPECT_EQ(backup.at("tasks")[1].at("dependencies"), json::array({a}));
    EXPECT_EQ(backup.at("resources").size(), 1u);
    ASSERT_EQ(backup.at("baselines").size(), 1u);
    EXPECT_TRUE(backup.at("baselines")[0].at("snapshot").is_array());
    // Encoded Argon2 hashes start with "$argon2", so searching the raw text finds a leaked one in
    // whatever field it sits. The token is searched for in the same way.
    EXPECT_EQ(reply.text.find("argon2"), std::string::npos);
    EXPECT_EQ(reply.text.find(api_->token()), std::string::npos);
    // Only two projects exist in this fresh service, so 999 matches none.
    EXPECT_EQ(api_->post_text("/api/backup?project_id=999", "").status, 404);
}

TEST_F(ApiTest, CalendarDefaultsToEveryDayAndIsReplacedAsAWhole) {
    const auto project = create_project("日历");
    const std::string path = "/api/projects/" + std::to_string(project) + "/calendar";
    EXPECT_EQ(api_->get(path).body, json({{"project_id", project},
                                          {"working_weekdays", {1, 2, 3, 4, 5, 6, 7}},
                                          {"exceptions", json::array()}}));

    // The later date comes first on purpose, to show that the saved list is sorted by date.
    const json holidays = {{{"date", "2026-10-10"}, {"working", true}},
                           {{"date", "2026-10-01"}, {"working", false}}};
    // The weekdays are out of order and hold 1 twice; 5, 1, 2, 3, 4, 1 must be saved as 1 to 5.
    const auto saved =
        api_->put(path, {{"working_weekdays", {5, 1, 2, 3, 4, 1}}, {"exceptions", holidays}});
    ASSERT_EQ(saved.status, 200) << saved.text;
    const json expected = {{"project_id", project},
                           {"working_weekdays", {1, 2, 3, 4, 5}},
                           {"exceptions", {holidays[1], holidays[0]}}};  // by date
    EXPECT_EQ(saved.body, expected);
    EXPECT_EQ(api_->get(path).body, expected);
    // A project created after the save still has no exceptions, so calendars are kept per project.
    EXPECT_EQ(api_->get("/api/projects/" + std::to_string(create_project("别的")) + "/calendar")
                  .body.at("exceptions"),
              json::array());

    // Leaves out the exceptions, which empties the two saved before.
    ASSERT_EQ(api_->put(path, {{"working_weekdays", {7}}}).status, 200);
    EXPECT_EQ(api_->get(path).body.at("exceptions"), json::array()) << "replaced, not merged";

    // The end date of an all-day event is exclusive, so 1 to 3 October gives the 1st and 2nd as
    // days off. The second event has no end and covers its single day; its summary marks a make-up
    // workday, so that date must come back as working.
    const auto ics = api_->post(
        "/api/calendar/ics",
        {{"text",
          "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261001\r\n"
          "DTEND;VALUE=DATE:20261003\r\nSUMMARY:国庆节\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\n"
          "DTSTART;VALUE=DATE:20261010\r\nSUMMARY:补班\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"}});
    ASSERT_EQ(ics.status, 200) << ics.text;
    EXPECT_EQ(ics.body.at("exceptions"), json({{{"date", "2026-10-01"}, {"working", false}},
                                               {{"date", "2026-10-02"}, {"working", false}},
                                               {{"date", "2026-10-10"}, {"working", true}}}));
}

TEST_F(ApiTest, ChangingThePasswordEndsOtherSessionsOnly) {
    // A second login of the same user, open at the same time as the fixture's client.
    auto other = service_->logged_in_client();
    auto reply = api_->post("/api/auth/change-password",
                            {{"old_password", "tulip586"}, {"new_password", "新的密码123"}});
    ASSERT_EQ(reply.status, 200) << reply.text;
    // The session that made the change goes on with its token, while the other one gets 401 on its
    // next request.
    EXPECT_EQ(api_->get("/api/projects").status, 200);
    EXPECT_EQ(other.get("/api/projects").status, 401);

    auto fresh = service_->client();
    // A wrong password at login answers 400, which keeps it apart from the 401 for a missing or
    // ended session.
    EXPECT_EQ(
        fresh.post("/api/auth/login", {{"username", "admin"}, {"password", "tulip586"}}).status,
        400);
    EXPECT_EQ(
        fresh.post("/api/auth/login", {{"username", "admin"}, {"password", "新的密码123"}}).status,
        200);
}

TEST_F(ApiTest, ExchangeRoutesNeedALogin) {
    auto anonymous = service_->client();
    // No project exists yet and the import body is empty, so a 401 on both shows that the login is
    // checked before the project or the content.
    EXPECT_EQ(anonymous.get("/api/export/tasks?project_id=1").status, 401);
    EXPECT_EQ(anonymous.post_text("/api/import/tasks", "").status, 401);
}

}  // namespace
}  // namespace gantt::test
