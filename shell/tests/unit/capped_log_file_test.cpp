/*
 * Checks that a log file stays under its byte cap by starting over, and that it otherwise appends
 * to what is there. Each test works in a temporary folder, writes through CappedLogFile and
 * compares the bytes on disk with the expected text. The remaining test covers a folder that
 * cannot be created.
 */
#include "logging/capped_log_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "temp_dir.h"

namespace lumora::logging {
namespace {

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

struct RotationCase {
    const char* name;
    std::size_t existing;  // bytes in the file before the run
    std::size_t line;      // bytes of the one line written
    bool rotated;          // the file holds only the new line afterwards
};

class RotationTest : public testing::TestWithParam<RotationCase> {};

TEST_P(RotationTest, KeepsOneFileUnderTheCap) {
    const auto& c = GetParam();
    test::TempDir dir;
    const auto path = dir.path() / "logs" / "LumoraGantt.log";
    // With no existing bytes neither the file nor its "logs" folder is made, which leaves both to
    // CappedLogFile.
    if (c.existing > 0) write_file(path, std::string(c.existing, 'o'));

    CappedLogFile file(path, 40000);
    // The newline counts towards the size, so c.line must be at least 1.
    const std::string line = std::string(c.line - 1, 'n') + "\n";
    file.write(line);

    const std::string expected = c.rotated ? line : std::string(c.existing, 'o') + line;
    // Read while `file` is still open, so a write has to reach the disk without waiting for the
    // close.
    EXPECT_EQ(read_all(path), expected);
    // One entry in the folder means no older copy was left beside the log.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

// With the cap at 40000, 39980 + 20 just fits and is appended, while 39990 + 20 = 40010 starts the
// file over. A line of 40001 bytes is still written whole when the file is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotationTest,
    testing::Values(RotationCase{"ten_short_of_cap_then_twenty", 39990, 20, true},
                    RotationCase{"exactly_fits", 39980, 20, false},
                    RotationCase{"cap_reached_before_start", 40000, 20, true},
                    RotationCase{"over_cap_before_start", 45000, 20, true},
                    RotationCase{"empty_file_takes_an_oversized_line", 0, 40001, false},
                    RotationCase{"small_file_appends", 100, 20, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CappedLogFile, RotatesAgainAndAgainAsLinesAccumulate) {
    test::TempDir dir;
    const auto path = dir.path() / "a.log";
    CappedLogFile file(path, 100);
    // Three lines make 90 bytes; a fourth would make 120, over the cap of 100.
    const std::string line(30, 'x');
    for (int i = 0; i < 7; ++i) file.write(line);  // 3 fit, then 3 more, then 1
    EXPECT_EQ(read_all(path), line);
}

TEST(CappedLogFile, ContinuesAnExistingFile) {
    test::TempDir dir;
    const auto path = dir.path() / "a.log";
    { CappedLogFile(path, 1000).write("first\n"); }
    { CappedLogFile(path, 1000).write("second\n"); }
    EXPECT_EQ(read_all(path), "first\nsecond\n");
}

TEST(CappedLogFile, FailsWhenTheFolderCannotBeCreated) {
    test::TempDir dir;
    // A regular file in the folder's place makes creation fail whatever rights the test runs with.
    write_file(dir.path() / "blocker", "a file where the folder should be");
    // The constructor itself must throw, before any write.
    EXPECT_THROW(CappedLogFile(dir.path() / "blocker" / "logs" / "a.log"), std::system_error);
}

}  // namespace
}  // namespace lumora::logging
