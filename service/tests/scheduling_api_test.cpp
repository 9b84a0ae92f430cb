#include <gtest/gtest.h>

#include "Service.h"
#include "TestService.h"
#include "storage/Database.h"

namespace gantt::test {
namespace {

using nlohmann::json;

// A chain A → B (FS) → C (SS+1) in a Monday-to-Friday project: A is Monday
// 2026-03-02 to Wednesday 03-04, B and C two days each, typed on dates the
// links do not allow.
class SchedulingTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        project_ = create_project();
        ASSERT_EQ(api_->put(path("/calendar"), {{"working_weekdays", {1, 2, 3, 4, 5}}}).status,
                  200);
        a_ = create_task(project_,
                         {{"name", "A"}, {"start_date", "2026-03-02"}, {"end_date", "2026-03-04"}});
        b_ = create_task(project_, {{"name", "B"},
                                    {"start_date", "2026-03-02"},
                                    {"end_date", "2026-03-03"},
                                    {"links", {{{"predecessor_id", a_}}}}});
        c_ = create_task(project_,
                         {{"name", "C"},
                          {"start_date", "2026-03-02"},
                          {"end_date", "2026-03-03"},
                          {"links", {{{"predecessor_id", b_}, {"type", "SS"}, {"lag", 1}}}}});
    }

    std::string path(const std::string& rest) const {
        return "/api/projects/" + std::to_string(project_) + rest;
    }
    static std::string task_path(std::int64_t id) { return "/api/tasks/" + std::to_string(id); }

    // name → [start, end] of every task as listed.
    std::map<std::string, std::pair<std::string, std::string>> dates() {
        std::map<std::string, std::pair<std::string, std::string>> out;
        for (const auto& task : list_tasks(project_)) {
            out[task.at("name")] = {task.at("start_date"), task.at("end_date")};
        }
        return out;
    }

    std::int64_t project_ = 0, a_ = 0, b_ = 0, c_ = 0;
};

using Dates = std::map<std::string, std::pair<std::string, std::string>>;

TEST_F(SchedulingTest, OffByDefaultTasksKeepTheirDatesAndAnswersKeepTheirShape) {
    EXPECT_EQ(api_->get("/api/projects").body.at(0).at("auto_schedule"), false);
    EXPECT_EQ(dates(), (Dates{{"A", {"2026-03-02", "2026-03-04"}},
                              {"B", {"2026-03-02", "2026-03-03"}},
                              {"C", {"2026-03-02", "2026-03-03"}}}));
    const auto c = list_tasks(project_)[2];
    EXPECT_EQ(c.at("dependencies"), json::array({b_}));
    EXPECT_EQ(c.at("links"), json::parse(R"([{"predecessor_id":)" + std::to_string(b_) +
                                         R"(,"type":"SS","lag":1}])"));
    EXPECT_EQ(c.at("manual"), false);
    EXPECT_EQ(c.at("not_before"), "2026-03-02");

    // Plain dependencies keep the kind of a predecessor already linked.
    const auto kept = api_->put(task_path(c_), {{"dependencies", {a_, b_}}});
    ASSERT_EQ(kept.status, 200) << kept.text;
    EXPECT_FALSE(kept.body.contains("rescheduled"));
    EXPECT_EQ(kept.body.at("links")[0].at("type"), "FS");
    EXPECT_EQ(kept.body.at("links")[1].at("type"), "SS");
    EXPECT_EQ(kept.body.at("links")[1].at("lag"), 1);
    // Sent beside a changed list, the links only lend their kinds.
    json echoed = kept.body;
    echoed["dependencies"] = {b_};
    echoed["links"][1]["lag"] = 2;
    const auto listed = api_->put(task_path(c_), echoed).body.at("links");
    EXPECT_EQ(listed, json::parse(R"([{"predecessor_id":)" + std::to_string(b_) +
                                  R"(,"type":"SS","lag":2}])"));

    // Cycles are tolerated while scheduling is off; deleting answers 204.
    EXPECT_EQ(api_->put(task_path(a_), {{"dependencies", {c_}}}).status, 200);
    EXPECT_EQ(api_->get(path("/schedule")).body.at("tasks"), json::array());
    EXPECT_EQ(api_->del(task_path(c_)).status, 204);
}

TEST_F(SchedulingTest, SwitchingOnPlacesEveryTaskAndMovesFollowBothWays) {
    const auto on = api_->put(path("/scheduling"), {{"auto_schedule", true}});
    ASSERT_EQ(on.status, 200) << on.text;
    EXPECT_EQ(sorted_names(on.body.at("rescheduled")), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(dates(), (Dates{{"A", {"2026-03-02", "2026-03-04"}},
                              {"B", {"2026-03-05", "2026-03-06"}},
                              {"C", {"2026-03-06", "2026-03-09"}}}));

    // A two working days later: B and C follow, over the weekend.
    const auto later =
        api_->put(task_path(a_), {{"start_date", "2026-03-04"}, {"end_date", "2026-03-06"}});
    ASSERT_EQ(later.status, 200) << later.text;
    EXPECT_EQ(sorted_names(later.body.at("rescheduled")), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(dates()["B"], (std::pair<std::string, std::string>{"2026-03-09", "2026-03-10"}));
    EXPECT_EQ(dates()["C"], (std::pair<std::string, std::string>{"2026-03-10", "2026-03-11"}));

    // And back: they return to what the links allow, not past their own dates.
    EXPECT_EQ(api_->put(task_path(a_), {{"start_date", "2026-03-02"}, {"end_date", "2026-03-04"}})
                  .body.at("rescheduled")
                  .size(),
              2u);
    EXPECT_EQ(dates()["C"], (std::pair<std::string, std::string>{"2026-03-06", "2026-03-09"}));

    // A duration instead of an end date counts working days.
    const auto longer = api_->put(task_path(a_), {{"duration", 5}});
    ASSERT_EQ(longer.status, 200) << longer.text;
    EXPECT_EQ(longer.body.at("end_date"), "2026-03-06");
    EXPECT_EQ(dates()["B"], (std::pair<std::string, std::string>{"2026-03-09", "2026-03-10"}));

    // Deleting A lets B start on its own date again.
    const auto removed = api_->del(task_path(a_));
    ASSERT_EQ(removed.status, 200) << removed.text;
    EXPECT_EQ(sorted_names(removed.body.at("rescheduled")), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(dates()["B"], (std::pair<std::string, std::string>{"2026-03-02", "2026-03-03"}));
}

TEST_F(SchedulingTest, ManualTasksKeepTheirDatesAndTheBrokenLinkIsReported) {
    ASSERT_EQ(api_->put(path("/scheduling"), {{"auto_schedule", true}}).status, 200);
    const auto manual =
        api_->put(task_path(b_),
                  {{"manual", true}, {"start_date", "2026-03-02"}, {"end_date", "2026-03-03"}});
    ASSERT_EQ(manual.status, 200) << manual.text;
    EXPECT_EQ(manual.body.at("start_date"), "2026-03-02");
    EXPECT_EQ(dates()["C"], (std::pair<std::string, std::string>{"2026-03-03", "2026-03-04"}));

    const auto facts = api_->get(path("/schedule")).body;
    EXPECT_EQ(facts.at("auto_schedule"), true);
    EXPECT_EQ(facts.at("violated_links"),
              json::parse(R"([{"predecessor_id":)" + std::to_string(a_) + R"(,"successor_id":)" +
                          std::to_string(b_) + "}]"));
    ASSERT_EQ(facts.at("tasks").size(), 3u);
    for (const auto& task : facts.at("tasks")) {
        EXPECT_EQ(task.at("critical"), task.at("total_float").get<int>() <= 0);
    }
}

TEST_F(SchedulingTest, CalendarChangesRescheduleAndCyclesAreRefusedWithoutAChange) {
    ASSERT_EQ(api_->put(path("/scheduling"), {{"auto_schedule", true}}).status, 200);
    const Dates before = dates();

    const auto cycle = api_->put(task_path(a_), {{"links", {{{"predecessor_id", c_}}}}});
    EXPECT_EQ(cycle.status, 400);
    EXPECT_EQ(cycle.body.at("detail"), "形成循环依赖: A → B → C → A") << cycle.text;
    EXPECT_EQ(dates(), before);
    EXPECT_EQ(list_tasks(project_)[0].at("links"), json::array());

    // Every day worked: B follows A at once, C a day after B starts.
    const auto every_day =
        api_->put(path("/calendar"), {{"working_weekdays", {1, 2, 3, 4, 5, 6, 7}}});
    ASSERT_EQ(every_day.status, 200) << every_day.text;
    EXPECT_EQ(sorted_names(every_day.body.at("rescheduled")), (std::vector<std::string>{"C"}));
    EXPECT_EQ(dates()["C"], (std::pair<std::string, std::string>{"2026-03-06", "2026-03-07"}));
}

// A link into a summary places every task below it; one out of a summary
// follows the whole group; a link within a summary's own subtree is a cycle.
TEST_F(SchedulingTest, LinksOnASummaryActOnItsWholeGroup) {
    ASSERT_EQ(api_->put(path("/scheduling"), {{"auto_schedule", true}}).status, 200);
    const auto s = create_task(project_, {{"name", "S"}});
    const auto x = create_task(project_, {{"name", "X"},
                                          {"parent_id", s},
                                          {"start_date", "2026-03-02"},
                                          {"end_date", "2026-03-02"}});
    create_task(project_, {{"name", "Y"},
                           {"parent_id", s},
                           {"start_date", "2026-03-02"},
                           {"end_date", "2026-03-03"}});
    create_task(project_, {{"name", "Z"},
                           {"start_date", "2026-03-02"},
                           {"end_date", "2026-03-04"},
                           {"links", {{{"predecessor_id", s}}}}});
    EXPECT_EQ(dates()["Z"], (std::pair<std::string, std::string>{"2026-03-04", "2026-03-06"}));

    const auto linked = api_->put(task_path(s), {{"links", {{{"predecessor_id", a_}}}}});
    ASSERT_EQ(linked.status, 200) << linked.text;
    EXPECT_EQ(sorted_names(linked.body.at("rescheduled")),
              (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(dates()["S"], (std::pair<std::string, std::string>{"2026-03-05", "2026-03-06"}));
    EXPECT_EQ(dates()["Z"], (std::pair<std::string, std::string>{"2026-03-09", "2026-03-11"}));

    // Moving the predecessor moves the group and what follows it.
    const auto later =
        api_->put(task_path(a_), {{"start_date", "2026-03-03"}, {"end_date", "2026-03-05"}});
    ASSERT_EQ(later.status, 200) << later.text;
    EXPECT_EQ(sorted_names(later.body.at("rescheduled")),
              (std::vector<std::string>{"B", "C", "X", "Y", "Z"}));
    EXPECT_EQ(dates()["Y"], (std::pair<std::string, std::string>{"2026-03-06", "2026-03-09"}));

    // A task moved into the group takes on its link.
    const auto w = create_task(
        project_, {{"name", "W"}, {"start_date", "2026-03-02"}, {"end_date", "2026-03-02"}});
    const auto moved = api_->post(task_path(w) + "/move", {{"parent_id", s}, {"position", 0}});
    ASSERT_EQ(moved.status, 200) << moved.text;
    EXPECT_EQ(dates()["W"], (std::pair<std::string, std::string>{"2026-03-06", "2026-03-06"}));

    const Dates before = dates();
    const auto cycle = api_->put(task_path(x), {{"links", {{{"predecessor_id", s}}}}});
    EXPECT_EQ(cycle.status, 400);
    EXPECT_EQ(cycle.body.at("detail"), "形成循环依赖: S → X → S") << cycle.text;
    EXPECT_EQ(dates(), before);
}

// Tasks stored before scheduling existed have no "not before" date: once
// pushed, they may still come back to where the planner had put them.
TEST_F(SchedulingTest, OldTasksPushedByALinkComeBackWhenItGoes) {
    {
        Database db(dir_->path() / Service::kDatabaseFile);
        db.acquire()->exec("UPDATE tasks SET not_before = NULL");
    }
    ASSERT_EQ(api_->put(path("/scheduling"), {{"auto_schedule", true}}).status, 200);
    EXPECT_EQ(dates()["B"], (std::pair<std::string, std::string>{"2026-03-05", "2026-03-06"}));
    const auto unlinked = api_->put(task_path(b_), {{"links", json::array()}});
    ASSERT_EQ(unlinked.status, 200) << unlinked.text;
    EXPECT_EQ(unlinked.body.at("start_date"), "2026-03-02");
    EXPECT_EQ(unlinked.body.at("not_before"), "2026-03-02");
}

// A write failing in the middle of a cascade leaves every row as it was.
TEST_F(SchedulingTest, AFailedCascadeChangesNothing) {
    ASSERT_EQ(api_->put(path("/scheduling"), {{"auto_schedule", true}}).status, 200);
    const Dates before = dates();
    {
        Database db(dir_->path() / Service::kDatabaseFile);
        db.acquire()->exec(
            "CREATE TRIGGER refuse_c BEFORE UPDATE OF start_date ON tasks WHEN NEW.name = 'C'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const auto moved =
        api_->put(task_path(a_), {{"start_date", "2026-03-09"}, {"end_date", "2026-03-11"}});
    EXPECT_EQ(moved.status, 500);
    EXPECT_EQ(dates(), before);
}

}  // namespace
}  // namespace gantt::test
