#include "storage/Journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <set>

#include "TestService.h"
#include "storage/Database.h"
#include "storage/JournalTables.h"
#include "storage/Transaction.h"

namespace gantt::test {
namespace {

using nlohmann::json;

// Everything of a project a planner sees, without the versions (which only
// ever go up).
json without_versions(json value) {
    if (value.is_object()) {
        value.erase("version");
        value.erase("revision");
        for (auto& [key, item] : value.items()) item = without_versions(item);
    } else if (value.is_array()) {
        for (auto& item : value) item = without_versions(item);
    }
    return value;
}

// Turns every recorded row state into the JSON text earlier files kept.
std::string recorded_as_text() {
    std::string sql = "UPDATE change_rows SET before = " + recorded_state_sql("before") +
                      ", after = " + recorded_state_sql("after");
    for (std::size_t i = 1; i <= kJournalSlots; ++i) {
        sql += ", b" + std::to_string(i) + " = NULL, a" + std::to_string(i) + " = NULL";
    }
    return sql + ";";
}

// A (05-01..05-03) → B (05-06..05-07, 张三), C alone; calendar every day.
class JournalTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        project_ = create_project();
        person_ = create_resource(project_);
        a_ = create_task(project_,
                         {{"name", "A"}, {"start_date", "2024-05-01"}, {"end_date", "2024-05-03"}});
        b_ = create_task(project_, {{"name", "B"},
                                    {"start_date", "2024-05-06"},
                                    {"end_date", "2024-05-07"},
                                    {"assignee_id", person_},
                                    {"dependencies", {a_}}});
        c_ = create_task(project_, {{"name", "C"}});
    }

    std::string project_path(const std::string& rest) const {
        return "/api/projects/" + std::to_string(project_) + rest;
    }
    static std::string at(std::int64_t id) { return "/api/tasks/" + std::to_string(id); }
    std::string q() const { return "?project_id=" + std::to_string(project_); }

    json state() {
        json projects = api_->get("/api/projects").body;
        json project;
        for (const auto& p : projects) {
            if (p.at("id") == project_) project = p;
        }
        json baselines = json::array();
        for (const auto& b : api_->get("/api/baselines" + q()).body)
            baselines.push_back(b.at("name"));
        return without_versions({{"project", project},
                                 {"tasks", list_tasks(project_)},
                                 {"resources", api_->get("/api/resources" + q()).body},
                                 {"calendar", api_->get(project_path("/calendar")).body},
                                 {"baselines", baselines}});
    }

    json history() { return api_->get(project_path("/history")).body; }
    Reply undo() { return api_->post(project_path("/undo"), json::object()); }
    Reply redo() { return api_->post(project_path("/redo"), json::object()); }

    std::int64_t project_ = 0, person_ = 0, a_ = 0, b_ = 0, c_ = 0;
};

struct Gesture {
    const char* name;
    const char* label;  // of the one change set it makes
    std::function<void(JournalTest&, ApiClient&, std::int64_t project, std::int64_t a,
                       std::int64_t b, std::int64_t c, std::int64_t person)>
        act;
};

void PrintTo(const Gesture& g, std::ostream* os) {
    *os << g.name;
}

void ok(const Reply& reply) {
    ASSERT_GE(reply.status, 200) << reply.text;
    ASSERT_LT(reply.status, 300) << reply.text;
}

const httplib::Headers kBatch = {{"X-Gesture", "delete"}, {"X-Gesture-Id", "batch-1"}};

const Gesture kGestures[] = {
    {"edit", "编辑 A2",
     [](auto&, ApiClient& api, auto, auto a, auto, auto, auto) {
         ok(api.put("/api/tasks/" + std::to_string(a), {{"name", "A2"}, {"notes", "备注"}}));
     }},
    {"drag with cascade", "拖动 A",
     [](auto&, ApiClient& api, auto project, auto a, auto, auto, auto) {
         ok(api.put("/api/projects/" + std::to_string(project) + "/scheduling",
                    {{"auto_schedule", true}}));
         // The switch itself is a step; the drag is the one undone here.
         ok(api.put("/api/tasks/" + std::to_string(a),
                    {{"start_date", "2024-05-09"}, {"end_date", "2024-05-11"}},
                    {{"X-Gesture", "drag"}}));
     }},
    {"batch delete", "删除 3 个任务",
     [](auto&, ApiClient& api, auto, auto a, auto b, auto c, auto) {
         for (const auto id : {a, b, c}) ok(api.del("/api/tasks/" + std::to_string(id), kBatch));
     }},
    {"paste", "粘贴 2 个任务",
     [](auto&, ApiClient& api, auto project, auto, auto, auto, auto) {
         const httplib::Headers paste = {{"X-Gesture", "paste"}, {"X-Gesture-Id", "paste-1"}};
         for (const char* name : {"A 副本", "B 副本"}) {
             ok(api.post("/api/tasks",
                         {{"project_id", project},
                          {"name", name},
                          {"start_date", "2024-06-01"},
                          {"end_date", "2024-06-02"}},
                         paste));
         }
     }},
    {"indent", "降级 B",
     [](auto&, ApiClient& api, auto, auto a, auto b, auto, auto) {
         ok(api.post("/api/tasks/" + std::to_string(b) + "/move",
                     {{"parent_id", a}, {"position", 0}}, {{"X-Gesture", "indent"}}));
     }},
    {"resource delete clears assignees", "删除负责人 张三",
     [](auto&, ApiClient& api, auto, auto, auto, auto, auto person) {
         ok(api.del("/api/resources/" + std::to_string(person)));
     }},
    {"baseline save", "保存基线 基线一",
     [](auto&, ApiClient& api, auto project, auto, auto, auto, auto) {
         ok(api.post("/api/baselines", {{"project_id", project}, {"name", "基线一"}}));
     }},
    {"calendar change", "修改日历",
     [](auto&, ApiClient& api, auto project, auto, auto, auto, auto) {
         ok(api.put("/api/projects/" + std::to_string(project) + "/calendar",
                    {{"working_weekdays", {1, 2, 3, 4, 5}},
                     {"exceptions", {{{"date", "2024-05-01"}, {"working", false}}}}}));
     }},
};

class JournalGestureTest : public JournalTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(JournalGestureTest, UndoRestoresTheStateBeforeAndRedoTheStateAfter) {
    const auto& gesture = GetParam();
    const json before = state();
    gesture.act(*this, *api_, project_, a_, b_, c_, person_);
    const json after = state();
    ASSERT_NE(before, after);
    EXPECT_EQ(history().at("undo").at("label"), gesture.label);

    const auto undone = undo();
    ASSERT_EQ(undone.status, 200) << undone.text;
    EXPECT_EQ(undone.body.at("label"), gesture.label);
    EXPECT_EQ(undone.body.at("redo").at("label"), gesture.label);
    json restored = state();
    if (std::string(gesture.name) == "drag with cascade") {
        // The switch stays on: only the drag was undone; undo the switch too.
        ASSERT_EQ(undo().status, 200);
        restored = state();
    }
    EXPECT_EQ(restored, before);

    if (std::string(gesture.name) == "drag with cascade") {
        ASSERT_EQ(redo().status, 200);
    }
    const auto redone = redo();
    ASSERT_EQ(redone.status, 200) << redone.text;
    EXPECT_EQ(state(), after);
    EXPECT_EQ(redo().status, 409) << "nothing left to redo";
}

INSTANTIATE_TEST_SUITE_P(Gestures, JournalGestureTest, ::testing::ValuesIn(kGestures),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (auto& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST_F(JournalTest, UndoOfADeleteBringsBackIdsLinksAndAssignees) {
    const json before = list_tasks(project_);
    ok(api_->del(at(a_)));
    ok(api_->del("/api/resources/" + std::to_string(person_)));
    ASSERT_EQ(undo().status, 200);
    ASSERT_EQ(undo().status, 200);
    EXPECT_EQ(without_versions(list_tasks(project_)), without_versions(before));
}

// A file from before the journal's current layout: change sets numbered by
// AUTOINCREMENT, change rows with their own index and row states kept as
// JSON text, the cursor a table with recording triggers beside it, checks
// spelt with IN. It upgrades, its changes still undo, and new ones journal.
TEST_F(JournalTest, AnEarlierJournalLayoutUpgradesAndStillUndoes) {
    const json before = list_tasks(project_);
    ok(api_->put(at(b_), {{"name", "B2"}, {"progress", 30}}));
    ok(api_->del(at(a_)));
    const auto revision = history().at("revision").get<int>();
    api_.reset();
    service_.reset();

    std::string slots;
    for (const char side : {'b', 'a'}) {
        for (std::size_t i = 1; i <= kJournalSlots; ++i)
            slots += std::string(", ") + side + std::to_string(i);
    }
    const std::string earlier = R"sql(
CREATE TABLE old_sets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    revision INTEGER NOT NULL DEFAULT 0,
    kind TEXT NOT NULL CHECK (kind IN ('change', 'undo', 'redo')),
    verb TEXT NOT NULL, subject TEXT, subjects INTEGER NOT NULL DEFAULT 0,
    label TEXT NOT NULL DEFAULT '', user_id INTEGER, username TEXT NOT NULL,
    created_at TEXT NOT NULL, gesture TEXT, stack TEXT CHECK (stack IN ('undo', 'redo')),
    stack_order INTEGER, tasks INTEGER NOT NULL DEFAULT 0, resources INTEGER NOT NULL DEFAULT 0,
    links INTEGER NOT NULL DEFAULT 0, other INTEGER NOT NULL DEFAULT 0);
INSERT INTO old_sets SELECT * FROM change_sets;
CREATE TABLE old_rows (
    seq INTEGER PRIMARY KEY,
    change_set_id INTEGER NOT NULL REFERENCES change_sets(id) ON DELETE CASCADE,
    table_name TEXT NOT NULL, row_key TEXT NOT NULL, before TEXT, after TEXT)sql" +
                                slots + R"sql();
INSERT INTO old_rows (seq, change_set_id, table_name, row_key, before, after)sql" +
                                slots +
                                R"sql()
    SELECT ROW_NUMBER() OVER (ORDER BY change_set_id, seq), change_set_id, table_name,
           row_key, before, after)sql" +
                                slots +
                                R"sql( FROM change_rows;
DROP TABLE change_rows;
DROP TABLE change_sets;
ALTER TABLE old_sets RENAME TO change_sets;
ALTER TABLE old_rows RENAME TO change_rows;
CREATE INDEX change_sets_project ON change_sets(project_id, revision);
CREATE INDEX change_sets_stack ON change_sets(project_id, stack, stack_order)
    WHERE stack IS NOT NULL;
CREATE INDEX change_rows_set ON change_rows(change_set_id, seq);
CREATE TABLE journal_cursor (id INTEGER PRIMARY KEY CHECK (id = 1), change_set_id INTEGER);
INSERT INTO journal_cursor VALUES (1, NULL);
CREATE TRIGGER tasks_journal_insert AFTER INSERT ON tasks BEGIN
    INSERT INTO change_rows (change_set_id, table_name, row_key)
    SELECT change_set_id, 'tasks', NEW.id FROM journal_cursor WHERE change_set_id IS NOT NULL;
END;
PRAGMA writable_schema = ON;
UPDATE sqlite_schema SET sql = replace(sql,
    'CHECK (status = ''not_started'' OR status = ''in_progress'' OR status = ''completed'' OR status = ''delayed'')',
    'CHECK (status IN (''not_started'', ''in_progress'', ''completed'', ''delayed''))')
 WHERE name = 'tasks';
PRAGMA writable_schema = RESET;
PRAGMA user_version = 6;
)sql" + recorded_as_text();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_->path() / "gantt.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, earlier.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    service_ = std::make_unique<TestService>(dir_->path());
    api_ = std::make_unique<ApiClient>(service_->logged_in_client());

    EXPECT_EQ(history().at("revision"), revision);
    ASSERT_EQ(undo().status, 200);
    ASSERT_EQ(undo().status, 200);
    EXPECT_EQ(without_versions(list_tasks(project_)), without_versions(before));
    EXPECT_EQ(history().at("revision"), revision + 2);
    const auto d = create_task(project_, {{"name", "D"}});
    EXPECT_EQ(history().at("undo").at("label"), "新建 D");
    ASSERT_EQ(undo().status, 200);
    EXPECT_EQ(without_versions(list_tasks(project_)), without_versions(before)) << d;
    ASSERT_EQ(redo().status, 200);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_->path() / "gantt.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const int refused =
        sqlite3_exec(db, "UPDATE tasks SET status = 'bogus'", nullptr, nullptr, nullptr);
    sqlite3_stmt* with_in = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE sql LIKE '% IN (%'", -1, &with_in,
                       nullptr);
    EXPECT_EQ(sqlite3_step(with_in), SQLITE_DONE) << "checks spelt as comparisons";
    sqlite3_finalize(with_in);
    sqlite3_close(db);
    EXPECT_EQ(refused, SQLITE_CONSTRAINT) << "the checks still hold";
}

// Journals written before row states had slots hold them as JSON text.
TEST_F(JournalTest, ChangesRecordedAsTextStillUndo) {
    const json before = list_tasks(project_);
    ok(api_->put(at(b_), {{"name", "B2"}, {"progress", 30}}));
    ok(api_->del(at(a_)));
    {
        const std::string as_text = recorded_as_text();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_->path() / "gantt.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        ASSERT_EQ(sqlite3_exec(db, as_text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    ASSERT_EQ(undo().status, 200);
    ASSERT_EQ(undo().status, 200);
    EXPECT_EQ(without_versions(list_tasks(project_)), without_versions(before));
}

TEST_F(JournalTest, AStaleVersionIsRefusedWithTheCurrentRecordAndChangesNothing) {
    const auto first = list_tasks(project_)[0];
    const auto version = first.at("version").get<std::int64_t>();
    ok(api_->put(at(a_), {{"name", "A2"}, {"version", version}}));
    const json before = state();
    const std::string stale = std::to_string(version);
    for (const auto& reply :
         {api_->put(at(a_), {{"name", "A3"}, {"version", version}}),
          api_->put(at(a_), {{"name", "A3"}}, {{"If-Match", stale}}),
          api_->del(at(a_), {{"If-Match", "\"" + stale + "\""}}),
          api_->post(at(a_) + "/move", {{"parent_id", nullptr}, {"position", 2}},
                     {{"If-Match", stale}})}) {
        EXPECT_EQ(reply.status, 409) << reply.text;
        EXPECT_EQ(reply.body.at("detail"), "任务「A2」已被修改，已载入最新内容");
        EXPECT_EQ(reply.body.at("current").at("name"), "A2");
        EXPECT_EQ(reply.body.at("current").at("version"), version + 1);
    }
    EXPECT_EQ(state(), before);
    EXPECT_EQ(api_->put(at(a_), {{"name", "A3"}}, {{"If-Match", "x"}}).status, 400);
    EXPECT_EQ(
        api_->put(at(a_), {{"name", "A3"}}, {{"If-Match", std::to_string(version + 1)}}).status,
        200);
}

TEST_F(JournalTest, UndoBlockedByAChangeOutsideTheJournalNamesTheTaskAndChangesNothing) {
    ok(api_->put(at(b_), {{"name", "B2"}}, {{"X-Gesture", "edit"}}));
    {
        // Another writer of the file (an older build, a repair tool) changes B.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_->path() / "gantt.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE tasks SET progress = 40 WHERE name = 'B2'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const json before = state();
    const auto refused = undo();
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body.at("detail"), "无法撤销「编辑 B2」：任务「B2」之后已被修改");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(history().at("undo").at("label"), "编辑 B2") << "still there to undo";
}

TEST_F(JournalTest, HistoryLabelsAndStacks) {
    const auto start = history().at("revision").get<int>();
    ok(api_->put(at(c_), {{"name", "C"}}));  // changes nothing: no step
    EXPECT_EQ(history().at("revision"), start);
    ok(api_->put(at(c_), {{"progress", 50}}, {{"X-Gesture", "progress"}}));
    ok(api_->put(at(c_), {{"name", "C2"}}, {{"X-Gesture", "no-such-kind"}}));
    ASSERT_EQ(undo().status, 200);
    auto h = api_->get(project_path("/history?since=" + std::to_string(start))).body;
    ASSERT_EQ(h.at("changes").size(), 3u);
    EXPECT_EQ(h.at("changes")[0].at("kind"), "undo");
    EXPECT_EQ(h.at("changes")[0].at("label"), "编辑 C2");
    EXPECT_EQ(h.at("changes")[1].at("label"), "编辑 C2");
    EXPECT_EQ(h.at("changes")[2].at("label"), "更新进度 C");
    EXPECT_EQ(h.at("changes")[2].at("user"), "admin");
    EXPECT_EQ(h.at("changes")[2].at("counts").at("tasks"), 1);
    EXPECT_EQ(h.at("undo").at("label"), "更新进度 C");
    EXPECT_EQ(h.at("redo").at("label"), "编辑 C2");

    // A new change clears what could be redone.
    ok(api_->put(at(a_), {{"notes", "新"}}));
    h = api_->get(project_path("/history?limit=0")).body;
    EXPECT_EQ(h.at("redo"), nullptr);
    EXPECT_TRUE(h.at("changes").empty());
    EXPECT_EQ(redo().body.at("detail"), "没有可重做的操作");
    EXPECT_EQ(api_->get(project_path("/history?limit=1001")).status, 400);
    EXPECT_EQ(api_->put(at(a_), {{"notes", "x"}}, {{"X-Gesture-Id", "空格 no"}}).status, 400);
}

TEST_F(JournalTest, OpeningAProjectIsNeverAStepAndUndoSurvivesARestart) {
    const auto revision = history().at("revision");
    list_tasks(project_);
    api_->get(project_path("/calendar"));
    EXPECT_EQ(history().at("revision"), revision);

    ok(api_->put(at(a_), {{"name", "A2"}}, {{"X-Gesture", "edit"}}));
    service_.reset();
    service_ = std::make_unique<TestService>(dir_->path());
    api_ = std::make_unique<ApiClient>(service_->logged_in_client());
    EXPECT_EQ(history().at("undo").at("label"), "编辑 A2");
    ASSERT_EQ(undo().status, 200);
    EXPECT_EQ(list_tasks(project_)[0].at("name"), "A");
}

// Pruning keeps the newest `keep` change sets and everything from the last
// 90 days, whichever keeps more; a dropped change set takes its rows along,
// and so does a deleted project.
TEST(JournalPrune, KeepsTheNewestOrTheRecentWhicheverKeepsMore) {
    struct Case {
        int keep;
        std::set<std::int64_t> left;
    };
    for (const auto& [keep, left] : {Case{2, {4, 5}}, Case{4, {2, 3, 4, 5}}, Case{0, {4, 5}}}) {
        TempDir dir;
        Database database(dir.path() / "gantt.db");
        auto db = database.acquire();
        db->exec(
            "INSERT INTO projects (id, name, color, created_at) VALUES (1, 'p', '#000', '2024');"
            "WITH RECURSIVE n(r) AS (SELECT 1 UNION ALL SELECT r + 1 FROM n WHERE r < 5)"
            " INSERT INTO change_sets (id, project_id, revision, kind, verb, username, created_at)"
            " SELECT r, 1, r, 'change', '编辑', 'admin',"
            "  CASE WHEN r <= 3 THEN '2000-01-01T00:00:00Z' ELSE '2999-01-01T00:00:00Z' END FROM n;"
            "INSERT INTO change_rows (change_set_id, seq, table_name, row_key)"
            " SELECT id, 1, 'tasks', id FROM change_sets;");
        Journal journal(*db);
        EXPECT_EQ(journal.revision(1), 5);
        journal.prune(1, keep, 90);
        std::set<std::int64_t> sets, rows;
        for (auto q = db->statement("SELECT id FROM change_sets"); q.step();)
            sets.insert(q.integer(0));
        for (auto q = db->statement("SELECT change_set_id FROM change_rows"); q.step();) {
            rows.insert(q.integer(0));
        }
        EXPECT_EQ(sets, left) << "keep " << keep;
        EXPECT_EQ(rows, left) << "keep " << keep;
        EXPECT_EQ(journal.revision(1), 5);
        db->exec("DELETE FROM projects");
        EXPECT_EQ(db->execAndGet("SELECT COUNT(*) FROM change_rows").getInt(), 0)
            << "gone with their project";
    }
}

// Every column of a journaled table is in its recorded state, so that a
// column added later cannot be silently left out of undo.
TEST(JournalTables, CoverEveryStoredColumn) {
    TempDir dir;
    Database database(dir.path() / "gantt.db");
    auto lease = database.acquire();
    for (const auto& table : journal_tables()) {
        std::set<std::string> stored;
        auto columns = lease->statement("SELECT name FROM pragma_table_info(?)");
        columns.bind(1, table.name);
        while (columns.step()) stored.insert(columns.string(0));
        std::set<std::string> recorded{"version"};
        for (const auto key : table.keys) recorded.insert(std::string(key));
        for (const auto column : table.columns) recorded.insert(std::string(column));
        if (table.name == "projects") recorded.insert("revision");  // the journal's own count
        EXPECT_EQ(stored, recorded) << table.name;
        EXPECT_LE(recorded.size(), kJournalSlots) << table.name << " needs more journal slots";
    }
}

}  // namespace
}  // namespace gantt::test
