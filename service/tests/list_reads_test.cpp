// List replies written as text (the task list straight from the rows), and
// the per-connection statement cache the reads rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestService.h"
#include "http/WireFormat.h"
#include "routes/TaskListText.h"
#include "storage/Database.h"
#include "storage/ProjectStore.h"
#include "storage/ResourceStore.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"

namespace gantt {
namespace {

// A task record as the JSON library writes it, beside which the service's own writer is checked.
nlohmann::json library_json(const Task& task) {
    const auto optional = [](const auto& value) {
        return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    };
    nlohmann::json links = nlohmann::json::array();
    for (std::size_t i = 0; i < task.dependencies.size(); ++i) {
        const LinkKind kind = link_kind(task.link_kinds, i);
        links.push_back({{"predecessor_id", task.dependencies[i]},
                         {"type", schedule::link_type_name(kind.type)},
                         {"lag", kind.lag}});
    }
    return {{"id", task.id},
            {"project_id", task.project_id},
            {"name", task.name},
            {"start_date", task.start_date},
            {"end_date", task.end_date},
            {"progress", task.progress},
            {"status", task.status},
            {"notes", optional(task.notes)},
            {"is_milestone", task.is_milestone},
            {"assignee_id", optional(task.assignee_id)},
            {"assignee_name", optional(task.assignee_name)},
            {"color", optional(task.color)},
            {"dependencies", task.dependencies},
            {"links", links},
            {"manual", task.manual},
            {"not_before", optional(task.not_before)},
            {"parent_id", optional(task.parent_id)},
            {"position", task.position},
            {"is_summary", task.is_summary},
            {"version", task.version}};
}

class ListReadsTest : public ::testing::Test {
protected:
    std::int64_t add_project() {
        Project project;
        project.name = "项目";
        project.color = "#6366f1";
        project.created_at = "2024-01-01T00:00:00Z";
        return ProjectStore(*connection_).create(project).id;
    }

    static Task task_of(std::int64_t project_id, std::string name) {
        Task task;
        task.project_id = project_id;
        task.name = std::move(name);
        task.start_date = "2024-03-01";
        task.end_date = "2024-03-02";
        return task;
    }

    test::TempDir dir_;
    Database db_{dir_.path() / "gantt.db"};
    ConnectionLease connection_ = db_.acquire();
};

// Text with every kind of character the writer treats specially, notes,
// assignees, colours and links given out of id order (with a repeat), beside
// another project's task and link that must not appear. The expected text is
// what the record-building writer produced before the list was streamed.
TEST_F(ListReadsTest, TaskListTextIsUnchangedByteForByte) {
    const auto project = add_project();
    const auto other = add_project();
    const auto member =
        ResourceStore(*connection_).create({0, project, "成员 \"甲\"\\", "工程师"}).id;
    TaskStore tasks(*connection_);

    Task awkward = task_of(project,
                           "引号\" 反斜杠\\ 换行\n 回车\r 制表\t 控制\x01\b\f\x1f\x7f"
                           " 表情😀 </script> é");
    awkward.notes = awkward.name;
    awkward.end_date = "2024-02-28";
    awkward.is_milestone = true;
    awkward.progress = 100;
    awkward.status = "completed";
    const auto a = tasks.insert(awkward);
    const auto outside = tasks.insert(task_of(other, "其他项目"));

    Task assigned = task_of(project, "");
    assigned.start_date = "2024-03-02";
    assigned.end_date = "2024-03-05";
    assigned.notes = "";
    assigned.progress = 7;
    assigned.status = "in_progress";
    assigned.assignee_id = member;
    assigned.color = "#10b981";
    assigned.dependencies = {a, a};
    const auto b = tasks.insert(assigned);

    Task linked = task_of(project, "C");
    linked.start_date = linked.end_date = "2024-03-06";
    linked.status = "delayed";
    linked.dependencies = {b, a};
    linked.link_kinds = {{schedule::LinkType::SS, -2}};
    linked.manual = true;
    linked.not_before = "2024-03-04";
    linked.parent_id = a;
    tasks.insert(linked);
    Task outside_linked = task_of(other, "其他");
    outside_linked.dependencies = {outside};
    tasks.insert(outside_linked);

    const std::string expected =
        R"([{"id":1,"project_id":1,"name":"引号\" 反斜杠\\ 换行\n 回车\r 制表\t 控制\u0001\u0008\u000c\u001f)"
        "\x7f"
        R"( 表情😀 </script> é","start_date":"2024-03-01","end_date":"2024-02-28","progress":100,"status":"completed","notes":"引号\" 反斜杠\\ 换行\n 回车\r 制表\t 控制\u0001\u0008\u000c\u001f)"
        "\x7f"
        R"( 表情😀 </script> é","is_milestone":true,"assignee_id":null,"assignee_name":null,"color":null,"dependencies":[],"links":[],"manual":false,"not_before":null,"parent_id":null,"position":0,"is_summary":true,"version":1)"
        R"(},{"id":3,"project_id":1,"name":"","start_date":"2024-03-02","end_date":"2024-03-05","progress":7,"status":"in_progress","notes":"","is_milestone":false,"assignee_id":1,"assignee_name":"成员 \"甲\"\\","color":"#10b981","dependencies":[1],"links":[{"predecessor_id":1,"type":"FS","lag":0}],"manual":false,"not_before":null,"parent_id":null,"position":0,"is_summary":false,"version":1)"
        R"(},{"id":4,"project_id":1,"name":"C","start_date":"2024-03-06","end_date":"2024-03-06","progress":0,"status":"delayed","notes":null,"is_milestone":false,"assignee_id":null,"assignee_name":null,"color":null,"dependencies":[3,1],"links":[{"predecessor_id":3,"type":"SS","lag":-2},{"predecessor_id":1,"type":"FS","lag":0}],"manual":true,"not_before":"2024-03-04","parent_id":1,"position":0,"is_summary":false,"version":1}])";
    EXPECT_EQ(task_list_text(*connection_, project), expected);
    EXPECT_EQ(task_list_text(*connection_, add_project()), "[]");
    // A single record is written by the same writer.
    const auto one = nlohmann::json::parse(expected)[1];
    EXPECT_EQ(nlohmann::json::parse(to_wire_text(*tasks.find(b))), one);
}

// The list is read by id range when the project's ids are mostly its own and
// by the project index when other projects' tasks are interleaved with it.
// Either way it must say what the task records say: escapes at every offset
// within a word, text too long for the write buffer, links given out of id
// order, and other projects' tasks and links within the range left out.
TEST_F(ListReadsTest, TaskListMatchesTheRecordsWhetherIdsAreDenseOrInterleaved) {
    const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", " ", "é"};
    for (const int others_after_each : {0, 1, 3}) {
        SCOPED_TRACE(others_after_each);
        const auto project = add_project();
        const auto other = add_project();
        const auto member = ResourceStore(*connection_).create({0, project, "成员", ""}).id;
        TaskStore tasks(*connection_);
        std::vector<std::int64_t> ours;
        std::int64_t theirs = 0;
        for (int i = 0; i < 120; ++i) {
            Task task = task_of(
                project, std::string(i % 17, 'a') + specials[i % 8] + std::string(i % 7, 'b'));
            if (i % 3 == 0) task.notes = "备注\t" + std::to_string(i);
            if (i == 40) task.notes = std::string(3000, 'n');
            if (i == 41) task.notes = std::string(5000, '"');
            if (i % 4 == 1) task.assignee_id = member;
            if (i % 5 == 2) task.color = "#10b981";
            if (i % 6 == 0 && ours.size() >= 3) {
                task.dependencies = {ours.back(), ours.front(), ours[ours.size() - 2]};
            } else if (i % 2 == 1) {
                task.dependencies = {ours.back()};
            }
            ours.push_back(tasks.insert(task));
            for (int k = 0; k < others_after_each; ++k) {
                Task outside = task_of(other, "其他");
                if (theirs != 0) outside.dependencies = {theirs, ours.back()};
                theirs = tasks.insert(outside);
            }
        }

        const auto span = tasks.span(project);
        EXPECT_EQ(span.count, ours.size());
        EXPECT_EQ(span.first_id, ours.front());
        EXPECT_EQ(span.last_id, ours.back());
        nlohmann::json records = nlohmann::json::array();
        for (const auto id : ours) records.push_back(library_json(*tasks.find(id)));
        EXPECT_EQ(nlohmann::json::parse(task_list_text(*connection_, project)), records);
    }
}

// The resource list used to be built as library JSON; its text must not change,
// whatever the stored names hold (text from imports included).
TEST(ResourceListText, MatchesTheLibraryWriterForAnyText) {
    const std::vector<std::string> texts = {"成员",
                                            "",
                                            "引号\" 反斜杠\\ </script>",
                                            "控制\b\f\n\r\t\x01\x1f\x7f",
                                            "表情😀 é",
                                            "坏\xff字节",
                                            "截断\xe6\x88",
                                            "过长\xc0\xaf",
                                            "代理\xed\xa0\x80",
                                            "越界\xf4\x90\x80\x80",
                                            "孤立\x80",
                                            "四字节\xf0\x9f\x98"};
    std::vector<Resource> resources;
    nlohmann::json library = nlohmann::json::array();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        resources.push_back(
            {static_cast<std::int64_t>(i * 1000 + 1), 7, texts[i], texts[texts.size() - 1 - i]});
        library.push_back(to_wire(resources.back()));
    }
    const auto dump = [](const nlohmann::json& value) {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    EXPECT_EQ(resources_to_wire_text(resources), dump(library));
    EXPECT_EQ(resources_to_wire_text({}), dump(nlohmann::json::array()));
}

TEST_F(ListReadsTest, NestedUseOfOneStatementTextGetsItsOwnStatement) {
    const char* sql = "SELECT value FROM (SELECT 1 AS value UNION ALL SELECT 2) ORDER BY value";
    std::string seen;
    auto outer = connection_->statement(sql);
    while (outer.step()) {
        seen += std::to_string(static_cast<int>(outer.integer(0))) + ":";
        auto inner = connection_->statement(sql);
        while (inner.step()) seen += std::to_string(static_cast<int>(inner.integer(0)));
        seen += ' ';
    }
    EXPECT_EQ(seen, "1:12 2:12 ");
}

// A statement given back mid-result must not keep its read snapshot (later
// reads would miss other connections' writes) nor its bound values.
TEST_F(ListReadsTest, ReturnedStatementKeepsNoSnapshotAndNoBindings) {
    const auto project = add_project();
    const char* count = "SELECT COUNT(*) FROM tasks WHERE project_id = ?";
    const char* names = "SELECT name FROM tasks WHERE project_id = ?";
    TaskStore(*connection_).insert(task_of(project, "一"));
    TaskStore(*connection_).insert(task_of(project, "二"));
    {
        auto partly_read = connection_->statement(names);
        partly_read.bind(1, project);
        ASSERT_TRUE(partly_read.step());
    }
    {
        auto writer = db_.acquire();
        Transaction tx(*writer);
        TaskStore(*writer).insert(task_of(project, "三"));
        tx.commit();
    }
    auto counted = connection_->statement(count);
    counted.bind(1, project);
    ASSERT_TRUE(counted.step());
    EXPECT_EQ(static_cast<int>(counted.integer(0)), 3);

    auto unbound = connection_->statement(names);
    EXPECT_FALSE(unbound.step());  // project_id = NULL matches nothing
}

// Two scans of one text interleave, each on its own statement, and the cached
// one given back mid-result still sees a later write.
TEST_F(ListReadsTest, InterleavedScansOfOneTextAndAReturnedScanSeeLaterWrites) {
    const auto project = add_project();
    const char* names = "SELECT name FROM tasks WHERE project_id = ? ORDER BY id";
    TaskStore(*connection_).insert(task_of(project, "一"));
    TaskStore(*connection_).insert(task_of(project, "二"));
    {
        auto outer = connection_->statement(names);
        outer.bind(1, project);
        ASSERT_TRUE(outer.step());
        auto inner = connection_->statement(names);
        inner.bind(1, project);
        ASSERT_TRUE(inner.step());
        EXPECT_EQ(inner.text(0), "一");
        ASSERT_TRUE(outer.step());
        EXPECT_EQ(outer.text(0), "二");
    }
    {
        auto writer = db_.acquire();
        Transaction tx(*writer);
        TaskStore(*writer).insert(task_of(project, "三"));
        tx.commit();
    }
    std::string seen;
    auto again = connection_->statement(names);
    again.bind(1, project);
    while (again.step()) seen += again.text(0);
    EXPECT_EQ(seen, "一二三");

    auto unbound = connection_->statement("SELECT COUNT(*) FROM tasks WHERE project_id = ?");
    ASSERT_TRUE(unbound.step());
    EXPECT_EQ(unbound.integer(0), 0);  // project_id = NULL matches nothing
}

}  // namespace
}  // namespace gantt
