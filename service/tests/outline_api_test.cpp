/*
 * Drives the task outline through the HTTP API: nesting tasks under summaries, moving, shifting
 * and deleting them. Setup builds one project with three top-level tasks, and each test then
 * reshapes that outline through requests. Two views of the result are checked against each other:
 * the reply, whose "changed" list names other tasks the request altered, and tree(), which reads
 * the stored list again. Since tree() is keyed by name, the tasks of the project need distinct
 * names.
 */
#include <gtest/gtest.h>

#include "TestService.h"

namespace gantt::test {
namespace {

using nlohmann::json;

// Top-level tasks A (2024-05-01, one day, done), B (05-02 to 05-04, not
// started) and C, in that order.
class OutlineTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        project_ = create_project();
        a_ = create_task(project_, {{"name", "A"},
                                    {"start_date", "2024-05-01"},
                                    {"end_date", "2024-05-01"},
                                    {"progress", 100}});
        b_ = create_task(project_, {{"name", "B"},
                                    {"start_date", "2024-05-02"},
                                    {"end_date", "2024-05-04"},
                                    {"progress", 0}});
        // C is sent without dates. The trees expected below show what the service fills in:
        // 2024-05-01 to 2024-05-03.
        c_ = create_task(project_, {{"name", "C"}});
    }

    static std::string at(std::int64_t id, const std::string& rest = "") {
        return "/api/tasks/" + std::to_string(id) + rest;
    }

    // The position counts among the new parent's children, from 0. The parent is json, so the type
    // admits null as well as an id.
    Reply move(std::int64_t id, json parent, int position) {
        return api_->post(at(id, "/move"), {{"parent_id", parent}, {"position", position}});
    }

    // name → [parent name or "", position, is_summary, start, end, progress].
    std::map<std::string, json> tree() {
        const auto tasks = list_tasks(project_);
        std::map<std::int64_t, std::string> names;
        // Names are gathered in a pass of their own, so a row can name its parent wherever the
        // parent stands in the list.
        for (const auto& t : tasks) names[t.at("id")] = t.at("name");
        std::map<std::string, json> out;
        for (const auto& t : tasks) {
            out[t.at("name")] = {t.at("parent_id").is_null() ? "" : names[t.at("parent_id")],
                                 t.at("position"),
                                 t.at("is_summary"),
                                 t.at("start_date"),
                                 t.at("end_date"),
                                 t.at("progress")};
        }
        return out;
    }

    std::int64_t project_ = 0, a_ = 0, b_ = 0, c_ = 0;
};

// With no summaries, an edit touches no other task and its reply has no "changed" key. Deleting A
// moves C from position 2 to 1.
TEST_F(OutlineTest, AFlatPlanKeepsCreationOrderAndItsAnswers) {
    const auto tasks = list_tasks(project_);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tasks[i].at("parent_id"), nullptr);
        EXPECT_EQ(tasks[i].at("position"), i);
        EXPECT_EQ(tasks[i].at("is_summary"), false);
    }
    const auto edited = api_->put(at(b_), {{"name", "B2"}});
    EXPECT_FALSE(edited.body.contains("changed")) << edited.text;
    EXPECT_EQ(api_->del(at(a_)).status, 204);
    EXPECT_EQ(list_tasks(project_)[1].at("position"), 1) << "positions stay dense";
}

TEST_F(OutlineTest, SummariesRollUpDatesAndProgressWeightedByWorkingDays) {
    // S above A and B: one day done, three days not started.
    const auto s = create_task(project_, {{"name", "S"}, {"position", 0}});
    ASSERT_EQ(move(a_, s, 0).status, 200);
    // S has one child by now, so position 5 becomes 1. C is reported because B's leaving the top
    // level moves it from 2 to 1, and S because its dates and progress are recomputed. B itself
    // comes under "task".
    const auto moved = move(b_, s, 5);
    ASSERT_EQ(moved.status, 200) << moved.text;
    EXPECT_EQ(moved.body.at("task").at("position"), 1) << "clamped to the end";
    EXPECT_EQ(sorted_names(moved.body.at("changed")), (std::vector<std::string>{"C", "S"}));
    // A weighs one day and B three, so S shows (1 * 100 + 3 * 0) / 4 = 25. Saturday 2024-05-04
    // counts as a working day here; without it the result would be 33.
    EXPECT_EQ(tree(),
              (std::map<std::string, json>{{"S", {"", 0, true, "2024-05-01", "2024-05-04", 25}},
                                           {"A", {"S", 0, false, "2024-05-01", "2024-05-01", 100}},
                                           {"B", {"S", 1, false, "2024-05-02", "2024-05-04", 0}},
                                           {"C", {"", 1, false, "2024-05-01", "2024-05-03", 0}}}));

    // A summary's own dates and progress are not typed; its name is.
    const auto typed =
        api_->put(at(s), {{"name", "阶段"}, {"start_date", "2024-01-01"}, {"progress", 90}});
    // Dates and progress sent for a summary are ignored rather than refused: the request succeeds,
    // the name is taken and the rolled-up values stay.
    ASSERT_EQ(typed.status, 200) << typed.text;
    EXPECT_EQ(typed.body.at("start_date"), "2024-05-01");
    EXPECT_EQ(typed.body.at("progress"), 25);

    // A child's edit answers with its summary.
    const auto done = api_->put(at(b_), {{"progress", 100}});
    EXPECT_EQ(sorted_names(done.body.at("changed")), (std::vector<std::string>{"阶段"}));
    EXPECT_EQ(tree()["阶段"][5], 100);

    // Dragging the summary moves its subtree.
    const auto shifted = api_->post(at(s, "/shift"), {{"days", 2}});
    ASSERT_EQ(shifted.status, 200) << shifted.text;
    EXPECT_EQ(shifted.body.at("task").at("start_date"), "2024-05-03");
    // B ended on 2024-05-04, so two days later is 2024-05-06. It is read from the list because the
    // reply's "task" is the summary.
    EXPECT_EQ(tree()["B"][4], "2024-05-06");
}

TEST_F(OutlineTest, MovesThatWouldBreakTheTreeAreRefused) {
    // Builds the chain A > B > C, so that moving A under C tests a descendant two levels down and
    // not just a direct child.
    ASSERT_EQ(move(b_, a_, 0).status, 200);
    ASSERT_EQ(move(c_, b_, 0).status, 200);
    const auto before = tree();
    for (const auto& [task, parent, detail] :
         {std::tuple{a_, c_, "不能把任务移到它自身或其下级之下"},
          std::tuple{a_, a_, "不能把任务移到它自身或其下级之下"},
          std::tuple{a_, create_task(create_project("别的")), "上级任务不存在或不属于本项目"}}) {
        const auto refused = move(task, parent, 0);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body.value("detail", ""), detail);
    }
    // A refused move must leave parents, positions and rolled-up values as they were.
    EXPECT_EQ(tree(), before);
}

TEST_F(OutlineTest, DeletingASummaryKeepsOrTakesItsChildren) {
    const auto s = create_task(project_, {{"name", "S"}, {"position", 1}});
    ASSERT_EQ(move(a_, s, 0).status, 200);
    ASSERT_EQ(move(b_, s, 1).status, 200);
    // Top level: S, C.
    const auto kept = api_->del(at(s));
    ASSERT_EQ(kept.status, 200) << kept.text;
    // Without a "children" parameter the children take the summary's place in their order. A and B
    // get a new parent, and C goes from position 1 to 2 because two tasks replace one.
    EXPECT_EQ(sorted_names(kept.body.at("changed")), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(tree(),
              (std::map<std::string, json>{{"A", {"", 0, false, "2024-05-01", "2024-05-01", 100}},
                                           {"B", {"", 1, false, "2024-05-02", "2024-05-04", 0}},
                                           {"C", {"", 2, false, "2024-05-01", "2024-05-03", 0}}}));

    ASSERT_EQ(move(b_, a_, 0).status, 200);
    // Here B goes along with its parent A, which leaves C alone and moves it from position 2 to 0.
    EXPECT_EQ(api_->del(at(a_) + "?children=delete").status, 200);
    EXPECT_EQ(tree(),
              (std::map<std::string, json>{{"C", {"", 0, false, "2024-05-01", "2024-05-03", 0}}}));
    EXPECT_EQ(api_->del(at(c_) + "?children=some").status, 400);
}

}  // namespace
}  // namespace gantt::test
