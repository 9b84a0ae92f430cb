/*
 * Checks how summary tasks take their dates and progress from the tasks below them. Tasks form a
 * flat list in which each names its parent by index, and the table runs every list through roll_up
 * with its own calendar. A separate test covers parents that form a loop, which outline_cycle
 * reports and roll_up refuses.
 */
#include <gtest/gtest.h>

#include "schedule/Outline.h"

namespace gantt::schedule {
namespace {

constexpr auto kTop = OutlineTask::kNoParent;

// Dereferences parse_day without a check, so both dates must be valid.
OutlineTask node(std::uint32_t parent, const char* start, const char* end, int progress,
                 bool milestone = false) {
    return {parent, *parse_day(start), *parse_day(end), progress, milestone};
}

struct RollUpCase {
    const char* name;
    std::vector<OutlineTask> tasks;
    // One entry per summary: its index in tasks, first day, last day and progress. Leaves get no
    // entry.
    std::vector<RollUp> expected;
    WorkingCalendar calendar = {};
};

class RollUpTest : public ::testing::TestWithParam<RollUpCase> {};

TEST_P(RollUpTest, SummariesShowTheirSubtrees) {
    const auto& c = GetParam();
    EXPECT_EQ(roll_up(c.tasks, c.calendar), c.expected);
}

// The numbers count days from Monday 2 March, so d5 is Friday and d9 the following Tuesday.
const Day d1 = *parse_day("2026-03-02"), d3 = *parse_day("2026-03-04"),
          d5 = *parse_day("2026-03-06"), d9 = *parse_day("2026-03-10");

// Progress is weighted by days. In the first case one day at 100 % and three at 0 % give 100 / 4 =
// 25. In the second the leaves last 1, 1 and 5 days, so the top shows (100 + 0 + 5 * 20) / 7 =
// 28.6, rounded to 29. Milestones still stretch the dates, and count equally when there is nothing
// else. The summaries' own dates in January must not show up in any result.
INSTANTIATE_TEST_SUITE_P(
    Table, RollUpTest,
    ::testing::Values(
        RollUpCase{
            "WeightedByDays",
            {node(kTop, "2026-03-01", "2026-03-01", 0), node(0, "2026-03-02", "2026-03-02", 100),
             node(0, "2026-03-04", "2026-03-06", 0)},
            {{0, d1, d5, 25}}},
        // A summary of summaries weighs every leaf below it, not its children.
        RollUpCase{
            "SummaryOfSummaries",
            {node(kTop, "2026-01-01", "2026-01-01", 0), node(0, "2026-01-01", "2026-01-01", 0),
             node(1, "2026-03-02", "2026-03-02", 100), node(1, "2026-03-04", "2026-03-04", 0),
             node(0, "2026-03-06", "2026-03-10", 20)},
            {{0, d1, d9, 29}, {1, d1, d3, 50}}},
        // Weekends weigh nothing on a Monday-to-Friday calendar: 1 day at 0 %, 1 at 100 %.
        RollUpCase{
            "WorkingDaysOnly",
            {node(kTop, "2026-01-01", "2026-01-01", 0), node(0, "2026-03-06", "2026-03-08", 0),
             node(0, "2026-03-10", "2026-03-10", 100)},
            {{0, d5, d9, 50}},
            WorkingCalendar(WorkingCalendar::kMondayToFriday, {})},
        RollUpCase{
            "MilestonesWeighNothing",
            {node(kTop, "2026-01-01", "2026-01-01", 0), node(0, "2026-03-02", "2026-03-04", 30),
             node(0, "2026-03-10", "2026-03-10", 100, true)},
            {{0, d1, d9, 30}}},
        RollUpCase{"OnlyMilestonesCountAlike",
                   {node(kTop, "2026-01-01", "2026-01-01", 0),
                    node(0, "2026-03-02", "2026-03-02", 0, true),
                    node(0, "2026-03-10", "2026-03-10", 100, true)},
                   {{0, d1, d9, 50}}},
        RollUpCase{
            "ChildrenListedBeforeTheirParent",
            {node(1, "2026-03-02", "2026-03-04", 100), node(kTop, "2026-01-01", "2026-01-01", 0)},
            {{1, d1, d3, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tasks 1 and 2 are each other's parent. The answer is an index on the loop, here 1, not the
// unrelated task 0.
TEST(OutlineCycleTest, IsFoundAndRefused) {
    const std::vector<OutlineTask> cycle{node(kTop, "2026-03-02", "2026-03-02", 0),
                                         node(2, "2026-03-02", "2026-03-02", 0),
                                         node(1, "2026-03-02", "2026-03-02", 0)};
    EXPECT_EQ(outline_cycle(cycle), 1u);
    EXPECT_THROW(roll_up(cycle, WorkingCalendar()), std::invalid_argument);
    EXPECT_EQ(outline_cycle(std::vector{node(kTop, "2026-03-02", "2026-03-02", 0)}), std::nullopt);
}

}  // namespace
}  // namespace gantt::schedule
