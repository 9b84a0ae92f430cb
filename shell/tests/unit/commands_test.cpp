/*
 * Checks the shell's small platform helpers and its command table through direct calls. The
 * command names are pinned exactly, and one command is run against an app built in the test, with
 * a callback that collects its results.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

namespace lumora::shell {
namespace {

TEST(PlatformInfo, RoundsMemoryDownToMebibytes) {
    // 1'073'741'823 is one byte short of 1 GiB, so just under 1024 MiB, and must give 1023:
    // rounding to the nearest would give 1024.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {1'073'741'823ULL, 1023},
        {1ULL << 30, 1024},
        {16ULL << 30, 16384},
        {(16ULL << 30) - 1, 16383},
        {0, 0},
    };
    for (const auto& [bytes, mb] : cases) EXPECT_EQ(total_memory_mb(bytes), mb) << bytes;
}

TEST(PlatformInfo, WritesKeysInSortedOrder) {
    EXPECT_EQ(platform_info("linux", "x86_64", 16ULL << 30).dump(),
              R"({"arch":"x86_64","os":"linux","total_memory_mb":16384})");
}

TEST(Commands, OfferExactlyTheseNames) {
    std::vector<std::string> names;
    for (const auto& [name, command] : shell_commands()) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"app_version", "cancel_print_to_pdf", "get_platform_info",
                                        "get_sidecar_status", "print_to_pdf", "stop_sidecar"}));
}

TEST(Commands, WithoutArgumentsRefuseAnyGiven) {
    platform::App app({"LumoraGantt", "3.3.0", "com.lumora.gantt"});
    const auto command = shell_commands().at("app_version");
    std::vector<platform::CommandResult> answers;
    const auto collect = [&](platform::CommandResult r) { answers.push_back(std::move(r)); };
    // A null argument counts as none, but even an empty object is refused.
    command(app, nullptr, collect);
    command(app, nlohmann::json::object(), collect);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].value, nlohmann::ordered_json("3.3.0"));
    EXPECT_FALSE(answers[1].value);
    EXPECT_EQ(answers[1].error, "此命令不接受参数");
}

}  // namespace
}  // namespace lumora::shell
