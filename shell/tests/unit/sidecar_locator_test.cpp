/*
 * Checks how the program behind the sidecar is located. Path strings are trimmed and joined
 * without touching the disk, packaged executables are looked up in real temporary folders, and
 * Python interpreters are chosen by running fake scripts from a private PATH. In both lookups the
 * first hit wins, so the tests pin the order of the entries as well as the results.
 */
#include "app/sidecar_locator.h"

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "temp_dir.h"

namespace lumora::shell {
namespace {

TEST(StripVerbatimPrefix, RemovesOnlyALeadingPrefixLongerThanItself) {
    // The prefix is four characters long, so a five-character input such as \\?\x is the shortest
    // that loses it. In the middle of a path it is ordinary text.
    const std::pair<std::string, std::string> cases[] = {
        {R"(\\?\C:\Program Files\Lumora\sidecar)", R"(C:\Program Files\Lumora\sidecar)"},
        {R"(\\?\x)", "x"},
        {R"(\\?\)", R"(\\?\)"},  // exactly the prefix stays as it is
        {R"(C:\a\\?\b)", R"(C:\a\\?\b)"},
        {"/opt/lumora/sidecar", "/opt/lumora/sidecar"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(strip_verbatim_prefix(in), out) << in;
}

TEST(PackagedCandidates, AppendWithAForwardSlashAndStripThePrefix) {
    // The join is a plain "/" even after backslashes, so the results mix both separators.
    EXPECT_EQ(packaged_candidates(R"(\\?\D:\app\sidecar)"),
              (std::array<std::string, 2>{R"(D:\app\sidecar/gantt-sidecar)",
                                          R"(D:\app\sidecar/dist/gantt-sidecar)"}));
}

struct LayoutCase {
    const char* name;
    bool top;           // sidecar/gantt-sidecar as a file
    bool dist;          // sidecar/dist/gantt-sidecar as a file
    bool top_folder;    // a folder named like the executable
    const char* found;  // relative to the sidecar folder, "" for none
};

class FindPackagedTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(FindPackagedTest, TakesTheFirstEntryInOrder) {
    const auto& c = GetParam();
    test::TempDir dir;
    const auto sidecar = dir.path() / "sidecar";
    std::filesystem::create_directories(sidecar);
    if (c.top) test::write_script(sidecar / "gantt-sidecar", "exit 0");
    if (c.dist) test::write_script(sidecar / "dist" / "gantt-sidecar", "exit 0");
    // Presence is enough: the folder takes the first place although a real executable waits in
    // dist.
    if (c.top_folder) std::filesystem::create_directories(sidecar / "gantt-sidecar");

    const auto found = find_packaged(sidecar.string());
    if (*c.found == '\0') {
        EXPECT_FALSE(found.has_value());
    } else {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, sidecar.string() + "/" + c.found);
    }
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FindPackagedTest,
    testing::Values(LayoutCase{"both", true, true, false, "gantt-sidecar"},
                    LayoutCase{"only_dist", false, true, false, "dist/gantt-sidecar"},
                    LayoutCase{"folder_counts", false, true, true, "gantt-sidecar"},
                    LayoutCase{"none", false, false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterpreterTable, SplitsEntriesIntoProgramAndLeadingArguments) {
    const auto table = interpreter_table();
    // Stops here on another size, since the loop below indexes expected by the table's length.
    ASSERT_EQ(table.size(), 5u);
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"py", {"-3.11"}}, {"py", {"-3"}}, {"python3.11", {}}, {"python3", {}}, {"python", {}}};
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].program, expected[i].first);
        EXPECT_EQ(table[i].leading_args, expected[i].second);
    }
}

struct ProbeCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> fakes;  // program, script body
    const char* program;                                     // "" when none works
    std::vector<std::string> leading_args;
};

class ChooseInterpreterTest : public testing::TestWithParam<ProbeCase> {};

// Fake interpreters on a private PATH, probed for real.
TEST_P(ChooseInterpreterTest, TakesTheFirstProbeThatSucceeds) {
    const auto& c = GetParam();
    test::TempDir dir;
    for (const auto& [program, body] : c.fakes) test::write_script(dir.path() / program, body);
    // With only the private folder on PATH, interpreters installed on the machine cannot answer
    // the probes.
    test::ScopedPath path(dir.path().string());

    const auto chosen =
        choose_interpreter([](const std::string& program, const std::vector<std::string>& args) {
            return platform::run_to_completion({program, args, std::nullopt});
        });
    if (*c.program == '\0') {
        EXPECT_FALSE(chosen.has_value());
        return;
    }
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->program, c.program);
    EXPECT_EQ(chosen->leading_args, c.leading_args);
}

// In py_without_311 the script sees -3.11 first and exits 9, then sees -3 and exits 0, so the
// second table entry wins. In broken_py_then_python3 both py entries fail and python3.11 is not
// found before python3 succeeds.
INSTANTIATE_TEST_SUITE_P(
    Probes, ChooseInterpreterTest,
    testing::Values(
        ProbeCase{"py_311_works", {{"py", "exit 0"}, {"python3", "exit 0"}}, "py", {"-3.11"}},
        ProbeCase{"py_without_311", {{"py", "[ \"$1\" = -3 ] && exit 0; exit 9"}}, "py", {"-3"}},
        ProbeCase{
            "broken_py_then_python3", {{"py", "exit 1"}, {"python3", "exit 0"}}, "python3", {}},
        ProbeCase{"only_python", {{"python", "echo Python 3.12; exit 0"}}, "python", {}},
        ProbeCase{"none_works", {{"python3", "exit 2"}}, "", {}},
        ProbeCase{"nothing_on_path", {}, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora::shell
