// Mutated files through the whole import pipeline: every outcome must be a
// result or an ExchangeError, never a crash, a hang or another exception.
#include <gtest/gtest.h>

#include <random>

#include "ArchiveBuilder.h"
#include "ExchangeError.h"
#include "TaskFileReader.h"
#include "XlsxTaskWriter.h"

namespace gantt::exchange {
namespace {

using testing::ArchiveBuilder;

// Damages strings with a seeded generator. Its state carries over from call to call, so an input
// depends on all the draws before it, and adding or removing one changes the inputs that follow.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}

    // Works on its own copy, so callers can pass the same seed text again and damage does not
    // build up between rounds.
    std::string mutate(std::string s) {
        // Makes 1 to 8 edits, but stops once the string is empty: the position is taken modulo the
        // size, and modulo zero is undefined.
        const int edits = 1 + static_cast<int>(rng_() % 8);
        for (int i = 0; i < edits && !s.empty(); ++i) {
            const size_t at = rng_() % s.size();
            switch (rng_() % 5) {
                case 0:
                    s[at] = static_cast<char>(rng_());
                    break;
                case 1:
                    // The length may run past the end, where erase simply stops.
                    s.erase(at, 1 + rng_() % 16);
                    break;
                case 2:
                    // Duplicates a slice of up to 32 bytes from elsewhere in the string. substr
                    // returns a separate string, so inserting into its source is fine.
                    s.insert(at, s.substr(rng_() % s.size(), 1 + rng_() % 32));
                    break;
                case 3:
                    // sizeof equals the number of entries because they are single chars, and the
                    // list has no terminator, so the '\0' that can be picked is a deliberate
                    // entry.
                    s.insert(at, 1, kInteresting[rng_() % sizeof kInteresting]);
                    break;
                default:
                    // Cuts off the tail. Position 0 leaves nothing and so ends the edits.
                    s.resize(at);
                    break;
            }
        }
        return s;
    }

    std::uint32_t next() { return static_cast<std::uint32_t>(rng_()); }

private:
    static constexpr char kInteresting[] = {'"', ',', ';',  '\n',   '\r',   '<',    '>', '&',
                                            '/', '_', '\0', '\xE3', '\x80', '\xFF', '0', '9'};
    std::mt19937 rng_;
};

// The imported tasks are ignored, since damaged input may still be readable. A refusal must carry
// status 400 or 413, and any other exception escapes and fails the test.
void import_must_not_crash(const std::string& bytes) {
    try {
        TaskFileReader().read(bytes);
    } catch (const ExchangeError& e) {
        EXPECT_TRUE(e.status() == 400 || e.status() == 413) << e.status();
    }
}

std::vector<ExchangeTask> seed_tasks() {
    std::vector<ExchangeTask> tasks(12);
    for (size_t i = 0; i < tasks.size(); ++i) {
        auto& t = tasks[i];
        t.key = static_cast<std::int64_t>(i + 1);
        t.name = "任务 " + std::to_string(i);
        t.start_date = "2024-05-01";
        // The remainder keeps the day to one digit, 1 to 9, so the date stays valid: task index 9
        // wraps round to 2024-05-01.
        t.end_date = "2024-05-0" + std::to_string(1 + i % 9);
        t.progress = static_cast<int>(i * 8);
        t.status = i % 2 ? "in_progress" : "completed";
        t.assignee_name = "王五";
        // Each task after the first depends on the one before it, whose key equals this index.
        if (i) t.predecessors = {static_cast<std::int64_t>(i)};
        // These characters have to be escaped in XML, so the seed workbook contains entities to
        // damage.
        t.notes = "备注 <&>";
        t.color = "#22c55e";
    }
    return tasks;
}

TEST(ReaderFuzzTest, MutatedXlsxBytes) {
    // The edits hit the finished archive, so its own structure is damaged as well as the data
    // inside.
    const std::string seed = XlsxTaskWriter().write(seed_tasks());
    Mutator m(20240501);
    for (int i = 0; i < 1500; ++i) import_must_not_crash(m.mutate(seed));
}

TEST(ReaderFuzzTest, MutatedXlsxParts) {
    // Mutate the XML inside a well-formed archive, so the parsers see the damage.
    const std::string sheet =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" "
        "t=\"inlineStr\"><is><t>前置任务</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" s=\"1\"><v>45413</v></c>"
        "<c r=\"C2\" t=\"d\"><v>2024-05-02</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"str\"><v>B</v></c><c r=\"B3\" s=\"1\"><v>45413</v></c>"
        "<c r=\"C3\" s=\"1\"><v>45414</v></c><c r=\"D3\"><v>1</v></c></row>";
    // The sheet refers to these entries by index, 0 to 3. The third splits one header over two
    // text runs, and the last holds an escaped carriage return.
    const std::string strings =
        "<si><t>任务名称</t></si><si><t>开始日期</t></si><si><r><t>结束</t></r><r><t>日期</t></r></"
        "si>"
        "<si><t>A_x000D_</t></si>";
    // Cells with s="1" use the second entry, a date format, which makes 45413 mean 2024-05-01.
    const std::string xfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>";
    Mutator m(7);
    for (int i = 0; i < 1500; ++i) {
        // Only one part is damaged per round, so the other two stay readable and the import can
        // get as far as the damaged one.
        const int target = static_cast<int>(m.next() % 3);
        auto b = ArchiveBuilder::workbook(target == 0 ? m.mutate(sheet) : sheet,
                                          target == 1 ? m.mutate(strings) : strings,
                                          target == 2 ? m.mutate(xfs) : xfs);
        b.store_only = true;
        import_must_not_crash(b.build());
    }
}

TEST(ReaderFuzzTest, MutatedCsvAndBackups) {
    // The undamaged text already holds the awkward cases: a byte order mark, doubled quotes, a
    // comma and a line break inside quotes, and mixed date styles.
    const std::string csv =
        "\xEF\xBB\xBF序号,任务名称,开始日期,结束日期,进度,状态,负责人,里程碑,前置任务,备注,颜色\r\n"
        "1,\"A, \"\"quoted\"\"\",2024-05-01,2024/5/3,10,推进中,张三,否,,\"多\n行\",#aabbcc\r\n"
        "2,B,2024-05-04,2024-05-05,100%,completed,,是,1,,\r\n";
    // The first task depends on the second, which comes later in the list, and its assignee is
    // found through the resources.
    const std::string backup =
        R"({"tasks":[{"id":1,"name":"A","start_date":"2024-05-01","end_date":"2024-05-02",)"
        R"("dependencies":[2],"assignee_id":3},{"id":2,"name":"B","start_date":"2024-05-01",)"
        R"("end_date":"2024-05-02","progress":5,"status":"delayed"}],"resources":[{"id":3,"name":"R"}]})";
    Mutator m(42);
    for (int i = 0; i < 3000; ++i) {
        import_must_not_crash(m.mutate(csv));
        import_must_not_crash(m.mutate(backup));
    }
}

}  // namespace
}  // namespace gantt::exchange
