/*
 * Checks the scheduler on small hand-worked plans, on summaries with subtrees, and on random plans
 * held against an independent statement of the rules. A test builds a Plan, then a LinkGraph from
 * that plan's links, and passes both to `reschedule` for a full pass or to `cascade` for a pass
 * from changed tasks. Both return only the list of moves, and `place` writes those into the plan
 * before the next step relies on them. Links on summaries first go through `with_summary_links`,
 * and the graph is built from the plan it returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <random>

#include "schedule/LinkGraph.h"
#include "schedule/Scheduler.h"
#include "schedule/SummaryLinks.h"

namespace gantt::schedule {
namespace {

// Throws on a bad literal, so that a mistyped date cannot pass as some other day.
Day day(std::string_view text) {
    const std::optional<Day> parsed = parse_day(text);
    if (!parsed) throw std::invalid_argument(std::string(text));
    return *parsed;
}

PlanTask task(const char* name, const char* start, const char* end, const char* not_before) {
    return {name, day(start), day(end), day(not_before)};
}

// Touches only the tasks listed. Summary spans stay as stored, so a test that needs them rolled up
// has to set them itself.
void place(Plan& plan, const std::vector<Placement>& moved) {
    for (const Placement& p : moved) {
        plan.tasks[p.task].start = p.start;
        plan.tasks[p.task].end = p.end;
    }
}

std::string dates(const PlanTask& t) {
    return format_day(t.start) + " " + format_day(t.end);
}

const WorkingCalendar kMondayToFriday(WorkingCalendar::kMondayToFriday, {});

// A = Mon 2026-03-02, 3 working days; B, 2 days, placed on the same Monday.
TEST(SchedulerTest, EachLinkTypeAndLagPlacesTheSuccessor) {
    struct Case {
        LinkType type;
        int lag;
        bool milestone;
        const char* placed;
    };
    // With A on Monday to Wednesday, FS puts B on Thursday 03-05. A lag of 2 passes over Thursday
    // and Friday to Monday 03-09, since lags count working days, and a lag of -1 lets B overlap
    // A's last day. FF 0 wants B to end on 03-04, so its two days start on 03-03.
    for (const Case& c : std::initializer_list<Case>{
             {LinkType::FS, 0, false, "2026-03-05 2026-03-06"},
             {LinkType::FS, 2, false, "2026-03-09 2026-03-10"},
             {LinkType::FS, -1, false, "2026-03-04 2026-03-05"},
             {LinkType::SS, 1, false, "2026-03-03 2026-03-04"},
             {LinkType::FF, 0, false, "2026-03-03 2026-03-04"},
             // The link asks for an end on Fri 02-27 at the latest; B's own date binds.
             {LinkType::SF, 0, false, "2026-03-02 2026-03-03"},
             // A milestone takes the place of one day: it follows on the next one.
             {LinkType::FS, 0, true, "2026-03-05 2026-03-05"}}) {
        SCOPED_TRACE(testing::Message() << link_type_name(c.type) << c.lag << " " << c.milestone);
        Plan plan{
            {task("A", "2026-03-02", "2026-03-04", "2026-03-02"),
             task("B", "2026-03-02", c.milestone ? "2026-03-02" : "2026-03-03", "2026-03-02")},
            {{0, 1, c.type, c.lag}},
            kMondayToFriday};
        plan.tasks[1].milestone = c.milestone;
        const LinkGraph graph(plan.tasks.size(), plan.links);
        place(plan, reschedule(plan, graph));
        EXPECT_EQ(dates(plan.tasks[0]), "2026-03-02 2026-03-04");
        EXPECT_EQ(dates(plan.tasks[1]), c.placed);
    }
}

TEST(SchedulerTest, NegativeLagPullsAChainBeforeItsPredecessor) {
    // B: FS−5 after A; C: finishes with B. Both were placed later and may
    // start from early February.
    Plan plan{{task("A", "2026-03-02", "2026-03-04", "2026-03-02"),
               task("B", "2026-03-16", "2026-03-17", "2026-02-02"),
               task("C", "2026-03-16", "2026-03-18", "2026-02-02")},
              {{0, 1, LinkType::FS, -5}, {1, 2, LinkType::FF, 0}},
              kMondayToFriday};
    const LinkGraph graph(plan.tasks.size(), plan.links);
    // The first working day after A is Thursday 03-05; five working days back from there is
    // Thursday 02-26, where B starts. C needs three days to end with B on 02-27, so it starts on
    // 02-25, before its own predecessor does.
    const std::vector<Placement> moved = reschedule(plan, graph);
    EXPECT_EQ(moved, (std::vector<Placement>{{1, day("2026-02-26"), day("2026-02-27")},
                                             {2, day("2026-02-25"), day("2026-02-27")}}));
}

TEST(SchedulerTest, ManualTasksKeepTheirDatesAndReportBrokenLinks) {
    Plan plan{{task("A", "2026-03-02", "2026-03-04", "2026-03-02"),
               task("B", "2026-03-03", "2026-03-04", "2026-03-03"),
               task("C", "2026-03-02", "2026-03-02", "2026-03-02")},
              {{0, 1, LinkType::FS, 0}, {1, 2, LinkType::FS, 0}},
              kMondayToFriday};
    // B starts on Tuesday although A runs to Wednesday. Being manual it stays there, and the link
    // is left broken rather than enforced.
    plan.tasks[1].manual = true;
    const LinkGraph graph(plan.tasks.size(), plan.links);
    const std::vector<Placement> moved = reschedule(plan, graph);
    // C follows B where B stands, not where the link would have put it.
    EXPECT_EQ(moved, (std::vector<Placement>{{2, day("2026-03-05"), day("2026-03-05")}}));
    place(plan, moved);
    // The result holds indices into `plan.links`, not task indices: 0 is the link from A to B,
    // while the one from B to C is kept.
    EXPECT_EQ(violated_links(plan), (std::vector<std::uint32_t>{0}));
}

TEST(SchedulerTest, CyclesAreNamedFromTheirFirstTask) {
    struct Case {
        std::vector<PlanLink> links;
        const char* message;  // empty: no cycle
    };
    // The second case enters its loop from D, which leads into it but is not part of it, so D must
    // not be named. The loop is read from its lowest task index, B, although the links list C
    // first. The last case is a diamond: two paths that meet again are no cycle.
    for (const Case& c :
         std::initializer_list<Case>{{{{0, 1}, {1, 2}, {2, 0}}, "形成循环依赖: A → B → C → A"},
                                     {{{3, 2}, {2, 1}, {1, 2}}, "形成循环依赖: B → C → B"},
                                     {{{0, 1}, {1, 1}}, "形成循环依赖: B → B"},
                                     {{{0, 1}, {0, 2}, {1, 3}, {2, 3}}, ""}}) {
        std::vector<PlanTask> tasks;
        for (const char* name : {"A", "B", "C", "D"}) tasks.push_back({name});
        const LinkGraph graph(tasks.size(), c.links);
        EXPECT_EQ(graph.cycle().empty() ? "" : cycle_message(tasks, graph.cycle()), c.message);
        // `order` holds all the tasks exactly when there is no cycle, so it can be used for a pass
        // only after `cycle` came back empty.
        EXPECT_EQ(graph.order().size() == tasks.size(), graph.cycle().empty());
    }
    // With two tasks the valid indices are 0 and 1; a link to 2 is refused when the graph is
    // built.
    EXPECT_THROW(LinkGraph(2, std::vector<PlanLink>{{0, 2}}), std::out_of_range);
}

// P, then S (a summary over a and b, with c below b), then Q; Mon 2026-03-02
// onwards. S's stored span is its subtree's unless a case says otherwise.
Plan summary_plan(std::vector<PlanLink> links) {
    Plan plan{{task("P", "2026-03-02", "2026-03-04", "2026-03-02"),
               task("S", "2026-03-02", "2026-03-03", "2026-03-02"),
               task("a", "2026-03-02", "2026-03-02", "2026-03-02"),
               task("b", "2026-03-02", "2026-03-03", "2026-03-02"),
               task("c", "2026-03-02", "2026-03-03", "2026-03-02"),
               task("Q", "2026-03-02", "2026-03-02", "2026-03-02")},
              std::move(links),
              kMondayToFriday};
    // The manual flag keeps a pass from moving S and b themselves; only the leaves a and c take
    // new dates.
    plan.tasks[1].manual = plan.tasks[3].manual = true;  // summaries are stored as manual
    plan.tasks[2].parent = plan.tasks[3].parent = 1;
    plan.tasks[4].parent = 3;
    return plan;
}

// Writes moves as "name MM-DD MM-DD" in the order the pass returned them, so the expected strings
// fix that order too. `substr(5)` cuts off the year and its dash.
std::string placed_text(const Plan& plan, const std::vector<Placement>& moved) {
    std::string out;
    for (const Placement& p : moved) {
        if (!out.empty()) out += ", ";
        out += plan.tasks[p.task].name + " " + format_day(p.start).substr(5) + " " +
               format_day(p.end).substr(5);
    }
    return out;
}

TEST(SchedulerTest, LinksOnSummariesActOnTheirSubtrees) {
    constexpr TaskIndex P = 0, S = 1, a = 2, Q = 5;
    struct Case {
        const char* name;
        std::vector<PlanLink> links;
        const char* placed;  // what a full pass moves
    };
    // In the third case c ends on Friday 03-06, so S ends there too; the lag of 1 passes over
    // Monday and Q lands on Tuesday 03-10. The stored end of S, 03-03, would have put Q on 03-05.
    // In the last case a has two bounds, 03-05 from P and 03-10 from Q, and the later one wins; a
    // comes after c in the list because it waits for Q.
    for (const Case& c : std::initializer_list<Case>{
             {"into a summary: every leaf follows", {{P, S}}, "a 03-05 03-05, c 03-05 03-06"},
             {"from a summary: its whole span", {{S, Q}}, "Q 03-04 03-04"},
             {"through a summary",
              {{P, S}, {S, Q, LinkType::FS, 1}},
              "a 03-05 03-05, c 03-05 03-06, Q 03-10 03-10"},
             {"start to start from a summary", {{S, Q, LinkType::SS, 2}}, "Q 03-04 03-04"},
             {"finish to finish into a summary",
              {{P, S, LinkType::FF}},
              "a 03-04 03-04, c 03-03 03-04"},
             {"a leaf's own link still binds",
              {{P, S}, {Q, a, LinkType::FS, 5}},
              "c 03-05 03-06, a 03-10 03-10"},
         }) {
        SCOPED_TRACE(c.name);
        const Plan plan = with_summary_links(summary_plan(c.links));
        const LinkGraph graph(plan.tasks.size(), plan.links);
        ASSERT_TRUE(graph.cycle().empty());
        const std::vector<Placement> moved = reschedule(plan, graph);
        EXPECT_EQ(placed_text(plan, moved), c.placed);
    }
}

// Moving the predecessor of a summary moves its whole group, and what
// follows the group; a summary whose stored span is stale passes on the new one.
TEST(SchedulerTest, CascadeCarriesChangesThroughSummaries) {
    constexpr TaskIndex P = 0, S = 1, b = 3, Q = 5;
    Plan plan = with_summary_links(summary_plan({{P, S}, {S, Q}}));
    const LinkGraph graph(plan.tasks.size(), plan.links);
    place(plan, reschedule(plan, graph));
    // `place` moved only the leaves, so without this step S and b would still carry their old
    // spans when the next pass starts.
    for (const TaskIndex summary : {S, b}) {  // rolled up, as the store does
        plan.tasks[summary].start = day("2026-03-05");
        plan.tasks[summary].end = day("2026-03-06");
    }
    ASSERT_EQ(dates(plan.tasks[Q]), "2026-03-09 2026-03-09");

    plan.tasks[P].end = day("2026-03-05");
    // With P ending on Thursday, a and c start on Friday. The two days of c run over the weekend
    // to Monday 03-09, and Q follows on Tuesday. P is not listed, because its new end is already
    // in the plan.
    EXPECT_EQ(placed_text(plan, cascade(plan, graph, std::array{P})),
              "a 03-06 03-06, c 03-06 03-09, Q 03-10 03-10");
    // The moves above were never placed, so putting back P's end restores the scheduled plan.
    plan.tasks[P].end = day("2026-03-04");

    // As if a late child had just left S: Q comes back to S's new end.
    plan.tasks[S].end = day("2026-03-20");
    plan.tasks[Q].start = plan.tasks[Q].end = day("2026-03-23");
    // There are no seeds, and measured against the stored end of S, 03-20, Q already stands right
    // on 03-23. The move to 03-09 can therefore come only from the leaves, which end on 03-06.
    EXPECT_EQ(placed_text(plan, cascade(plan, graph, std::span<const TaskIndex>{})),
              "Q 03-09 03-09");
}

TEST(SchedulerTest, ALinkBetweenASummaryAndItsSubtreeIsACycle) {
    constexpr TaskIndex P = 0, S = 1, a = 2, b = 3, c = 4, Q = 5;
    struct Case {
        std::vector<PlanLink> links;
        const char* message;  // empty: no cycle
    };
    // A summary's span depends on its subtree, so a link between the two closes a loop even though
    // no second link exists, whatever its type and whichever way it points. Links among the tasks
    // below one summary are fine, as the last case shows.
    for (const Case& k : std::initializer_list<Case>{
             {{{S, a}}, "形成循环依赖: S → a → S"},
             {{{c, S, LinkType::SS}}, "形成循环依赖: c → S → c"},
             {{{P, Q}, {b, c}}, "形成循环依赖: b → c → b"},
             {{{S, Q}, {Q, a}}, "形成循环依赖: S → Q → a → S"},
             {{{a, b}, {a, c}, {P, S}}, ""},
         }) {
        Plan plan = summary_plan(k.links);
        std::string message;
        // `summary_link_cycle` looks at the links as given, and the plan is expanded only if it
        // finds nothing. A loop may turn up at either stage, and the message must read the same,
        // naming the tasks of the original links.
        if (const auto loop = summary_link_cycle(plan); !loop.empty()) {
            message = cycle_message(plan.tasks, loop);
        } else {
            plan = with_summary_links(std::move(plan));
            const LinkGraph graph(plan.tasks.size(), plan.links);
            if (!graph.cycle().empty()) message = cycle_message(plan.tasks, graph.cycle());
        }
        EXPECT_EQ(message, k.message);
    }
}

TEST(SchedulerTest, TotalFloatOverWorkingDaysAndLinkTypes) {
    // Counting working days from Monday 03-02 as 0, the plan finishes at 5, after B. C runs from 0
    // to 1 and can slip 4 days, E from 1 to 2 can slip 3, and F may finish as late as B does, so
    // 4. The milestone G takes a day, 3 to 4, which leaves 1.
    Plan plan{{task("A", "2026-03-02", "2026-03-04", "2026-03-02"),
               task("B", "2026-03-05", "2026-03-06", "2026-03-02"),
               task("C", "2026-03-02", "2026-03-02", "2026-03-02"),   // alone
               task("E", "2026-03-03", "2026-03-03", "2026-03-02"),   // SS+1 after A
               task("F", "2026-03-02", "2026-03-02", "2026-03-02"),   // finishes before B
               task("G", "2026-03-05", "2026-03-05", "2026-03-02")},  // milestone after A
              {{0, 1, LinkType::FS, 0},
               {0, 3, LinkType::SS, 1},
               {4, 1, LinkType::FF, 0},
               {0, 5, LinkType::FS, 0}},
              kMondayToFriday};
    plan.tasks[5].milestone = true;
    const LinkGraph graph(plan.tasks.size(), plan.links);
    // Float is measured from the dates in the plan, so they must already be where a full pass
    // would put them.
    ASSERT_TRUE(reschedule(plan, graph).empty());
    const std::vector<int> slack = total_float(plan, graph);
    EXPECT_EQ(slack, (std::vector<int>{0, 0, 4, 3, 4, 1}));
    EXPECT_EQ(critical_tasks(slack), (std::vector<TaskIndex>{0, 1}));
}

// Independent statement of the rules, checked on finished plans.
struct Span {
    // Working-day indices, half open: `finish` is the index just after the last day, so finish -
    // start is the length in working days.
    std::int64_t start, finish;
};

Span span_of(const PlanTask& t, const WorkingCalendar& calendar) {
    const std::int64_t start = calendar.index_of(t.start);
    // A task that ends on Friday finishes at the index of Saturday, which is also Monday's, so a
    // Monday successor is tight. The `max` gives a task that lies wholly on days off a length of
    // one day, and a milestone always has that length.
    return {start, t.milestone ? start + 1 : std::max(start + 1, calendar.index_of(t.end + 1))};
}

// How far past its bound the successor lies (0: tight, negative: broken).
std::int64_t slack_of(const PlanLink& link, const Span& p, const Span& s) {
    // For A from 0 to 3 and B starting on Monday 03-09, index 5, an FS link with lag 2 gives 5 -
    // (3 + 2) = 0, tight. The type decides which end of each task is compared; the lag is always
    // added on the predecessor's side.
    switch (link.type) {
        case LinkType::FS:
            return s.start - (p.finish + link.lag);
        case LinkType::SS:
            return s.start - (p.start + link.lag);
        case LinkType::FF:
            return s.finish - (p.finish + link.lag);
        case LinkType::SF:
            return s.finish - (p.start + link.lag);
    }
    return 0;
}

// `after` = `before` with `moved` applied must be scheduled: manual tasks as
// they were, every automatic task as long as it was, at its not_before date
// or against a link, breaking none; `moved` lists exactly what changed.
void expect_scheduled(const Plan& before, const std::vector<Placement>& moved) {
    Plan after = before;
    place(after, moved);
    std::vector<bool> listed(before.tasks.size());
    for (const Placement& p : moved) listed[p.task] = true;
    const WorkingCalendar& calendar = before.calendar;
    for (TaskIndex t = 0; t < before.tasks.size(); ++t) {
        const PlanTask& was = before.tasks[t];
        const PlanTask& now = after.tasks[t];
        SCOPED_TRACE(testing::Message()
                     << "task " << t << " " << dates(was) << " → " << dates(now));
        // Works both ways: a changed task must be listed, and a listed task must really have
        // changed.
        ASSERT_EQ(listed[t], now.start != was.start || now.end != was.end);
        // A manual task may break its links, so nothing below applies to it. It still counts as a
        // predecessor of others, at the dates it has.
        if (was.manual) {
            ASSERT_FALSE(listed[t]);
            continue;
        }
        const Span span = span_of(now, calendar);
        // The length is compared in working days, so the calendar dates may stretch. Two days
        // placed on a Friday run to Monday.
        ASSERT_EQ(span.finish - span.start,
                  span_of(was, calendar).finish - span_of(was, calendar).start);
        // A task given on a day off has to be moved even when its index stays the same, as from
        // Saturday to the Monday after it.
        ASSERT_TRUE(calendar.is_working(now.start) && calendar.is_working(now.end));
        if (now.milestone) {
            ASSERT_EQ(now.start, now.end);
        }
        // Every automatic task must touch at least one of its bounds, its own date or a link. If
        // all of them had room it could start earlier, and the plan would keep every link and
        // still not be right.
        bool bound = span.start == calendar.index_of(now.not_before);
        ASSERT_GE(span.start, calendar.index_of(now.not_before));
        for (const PlanLink& link : before.links) {
            if (link.successor != t) continue;
            // The predecessor is taken from `after`: the links have to hold between the final
            // dates, not those before the pass.
            const std::int64_t slack =
                slack_of(link, span_of(after.tasks[link.predecessor], calendar), span);
            ASSERT_GE(slack, 0);
            bound = bound || slack == 0;
        }
        ASSERT_TRUE(bound) << "could start earlier";
    }
}

TEST(SchedulerTest, CascadeMatchesTheRulesOnRandomPlans) {
    std::mt19937 random(314159);
    // Gives 0 to n - 1. n must be positive, as a modulus of zero is undefined.
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The second calendar has a holiday week with a make-up Saturday. The third works on Monday,
    // Wednesday, Thursday and Saturday, and its one exception names a Wednesday, a day that works
    // anyway.
    const std::vector<WorkingCalendar> calendars{
        WorkingCalendar(),
        WorkingCalendar(WorkingCalendar::kMondayToFriday, {{day("2026-10-01"), false},
                                                           {day("2026-10-02"), false},
                                                           {day("2026-10-05"), false},
                                                           {day("2026-10-06"), false},
                                                           {day("2026-10-07"), false},
                                                           {day("2026-10-10"), true}}),
        WorkingCalendar(0b0101101, {{day("2026-09-30"), true}})};
    const Day origin = day("2026-09-14");
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        Plan plan{{}, {}, calendars[static_cast<std::size_t>(round % 3)]};
        const int n = 1 + below(18);
        for (int i = 0; i < n; ++i) {
            PlanTask t{"T" + std::to_string(i)};
            // Starts spread over 40 days from 2026-09-14, so they reach across the October
            // exceptions. They may fall on days off, which the first pass then has to correct.
            t.start = origin + below(40);
            t.milestone = below(8) == 0;
            t.end = t.milestone ? t.start : t.start + below(6);
            t.not_before = t.start - below(5);
            t.manual = below(5) == 0;
            plan.tasks.push_back(t);
        }
        // Links only go forward in a random order of the tasks.
        std::vector<TaskIndex> position(static_cast<std::size_t>(n));
        std::iota(position.begin(), position.end(), 0);
        std::shuffle(position.begin(), position.end(), random);
        for (int j = 1; j < n; ++j) {
            // The predecessor comes from a place before j in the shuffled order, so no cycle can
            // arise, while the task indices still point both ways. A task gets up to two links
            // here, perhaps both from one predecessor, with lags from -3 to 3.
            for (int k = below(3); k > 0; --k) {
                plan.links.push_back({position[static_cast<std::size_t>(below(j))],
                                      position[static_cast<std::size_t>(j)],
                                      static_cast<LinkType>(below(4)), below(7) - 3});
            }
        }
        // Held by pointer so that a changed link can bring in a new graph without assigning to the
        // old one.
        auto graph = std::make_unique<LinkGraph>(plan.tasks.size(), plan.links);
        ASSERT_TRUE(graph->cycle().empty());

        const std::vector<Placement> first = reschedule(plan, *graph);
        // A fatal failure inside `expect_scheduled` only returns from that function; this wrapper
        // ends the test as well.
        ASSERT_NO_FATAL_FAILURE(expect_scheduled(plan, first));
        place(plan, first);
        for (int change = 0; change < 3; ++change) {
            const auto t = static_cast<TaskIndex>(below(n));
            PlanTask& changed = plan.tasks[t];
            std::vector<TaskIndex> seeds{t};
            switch (below(4)) {
                case 0: {  // moved by the planner: it may start from there
                    // The shift is -6 to 6 calendar days and may land on a day off. `not_before`
                    // has to move along: left behind, it would let the pass pull a task that was
                    // moved later back to its old place.
                    const int by = below(13) - 6;
                    changed.start += by;
                    changed.end += by;
                    changed.not_before = changed.start;
                    break;
                }
                case 1:
                    changed.manual = !changed.manual;
                    break;
                case 2:
                    changed.not_before -= below(10);
                    break;
                case 3:
                    // Without links nothing changes, and the cascade from t must still leave a
                    // valid plan.
                    if (plan.links.empty()) break;
                    // `link` can be declared without braces only because this is the last case; a
                    // label after it would jump past the initialisation, which does not compile.
                    PlanLink& link = plan.links[static_cast<std::size_t>(
                        below(static_cast<int>(plan.links.size())))];
                    // The ends of the link stay as they are, so the new graph is free of cycles
                    // too. The seed is the successor, the task whose dates this link bounds.
                    link.type = static_cast<LinkType>(below(4));
                    link.lag = below(9) - 4;
                    seeds = {link.successor};
                    graph = std::make_unique<LinkGraph>(plan.tasks.size(), plan.links);
                    break;
            }
            // The check covers every task, not only those after the seeds, so a cascade that stops
            // too early fails here or in the full pass below. The moves are placed, and the next
            // change builds on the result.
            const std::vector<Placement> moved = cascade(plan, *graph, seeds);
            ASSERT_NO_FATAL_FAILURE(expect_scheduled(plan, moved));
            place(plan, moved);
            // A scheduled plan needs nothing more.
            ASSERT_TRUE(reschedule(plan, *graph).empty());
        }
    }
}

}  // namespace
}  // namespace gantt::schedule
