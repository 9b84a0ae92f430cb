// Scheduling engine figures: the cascade after moving the first task of a
// 10,000-task plan (every task reached and moved) and after a move that
// reaches 100 tasks, each beside a plain topological pass over the same
// links in the same run (Kahn's order with integer earliest starts, no
// calendar). Prints medians and the ratio; never fails on them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "schedule/LinkGraph.h"
#include "schedule/Scheduler.h"

namespace {

using namespace gantt::schedule;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 51;

double median_ms(const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(ms.begin(), ms.begin() + kRuns / 2, ms.end());
    return ms[kRuns / 2];
}

// Monday to Friday with a year of public holidays and make-up days.
WorkingCalendar office_calendar() {
    std::vector<CalendarException> exceptions;
    const auto range = [&](const char* first, int days, bool working) {
        for (int i = 0; i < days; ++i) exceptions.push_back({*parse_day(first) + i, working});
    };
    range("2026-01-01", 3, false);
    range("2026-02-15", 9, false);
    range("2026-02-14", 1, true);
    range("2026-02-28", 1, true);
    range("2026-04-04", 3, false);
    range("2026-05-01", 5, false);
    range("2026-05-09", 1, true);
    range("2026-06-19", 3, false);
    range("2026-09-25", 3, false);
    range("2026-10-01", 7, false);
    range("2026-09-20", 1, true);
    range("2026-10-10", 1, true);
    return WorkingCalendar(WorkingCalendar::kMondayToFriday, exceptions);
}

// `chains` chains of `length` tasks, each task linked to the one before it
// (mostly FS, some SS and FF, lags of -1 to 2 days) and every tenth also to
// an earlier task of its chain, so about one link per task. All tasks may
// start from the first day, so links place every one of them.
Plan make_plan(int chains, int length) {
    std::mt19937 random(7);
    Plan plan{{}, {}, office_calendar()};
    const Day first = *parse_day("2026-01-05");
    for (int c = 0; c < chains; ++c) {
        const auto head = static_cast<TaskIndex>(plan.tasks.size());
        for (int i = 0; i < length; ++i) {
            const auto t = static_cast<TaskIndex>(plan.tasks.size());
            PlanTask task{"任务" + std::to_string(t), first, first + static_cast<Day>(random() % 5),
                          first};
            plan.tasks.push_back(task);
            if (i == 0) continue;
            const unsigned kind = random() % 10;
            const LinkType type = kind < 8 ? LinkType::FS : kind == 8 ? LinkType::SS : LinkType::FF;
            plan.links.push_back({t - 1, t, type, static_cast<int>(random() % 4) - 1});
            if (i % 10 == 0) plan.links.push_back({head + static_cast<TaskIndex>(random() % i), t});
        }
    }
    return plan;
}

// The reference: Kahn's order over flat adjacency lists with integer
// earliest starts, the least a topological pass over these links can do.
struct Reference {
    std::vector<std::uint32_t> begin, successors, duration;

    explicit Reference(const Plan& plan) : begin(plan.tasks.size() + 1, 0) {
        for (const PlanLink& l : plan.links) ++begin[l.predecessor + 1];
        for (std::size_t t = 0; t < plan.tasks.size(); ++t) begin[t + 1] += begin[t];
        successors.resize(plan.links.size());
        std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
        for (const PlanLink& l : plan.links) successors[next[l.predecessor]++] = l.successor;
        for (const PlanTask& t : plan.tasks)
            duration.push_back(static_cast<std::uint32_t>(t.end - t.start + 1));
    }

    std::int64_t run() const {
        const std::size_t n = duration.size();
        std::vector<std::uint32_t> waiting(n, 0), queue;
        std::vector<std::int64_t> start(n, 0);
        for (const std::uint32_t s : successors) ++waiting[s];
        queue.reserve(n);
        for (std::uint32_t t = 0; t < n; ++t) {
            if (waiting[t] == 0) queue.push_back(t);
        }
        std::int64_t latest = 0;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::uint32_t t = queue[head];
            const std::int64_t finish = start[t] + duration[t];
            latest = std::max(latest, finish);
            for (std::uint32_t i = begin[t]; i < begin[t + 1]; ++i) {
                const std::uint32_t s = successors[i];
                start[s] = std::max(start[s], finish);
                if (--waiting[s] == 0) queue.push_back(s);
            }
        }
        return latest;
    }
};

void report(const char* what, int chains, int length, TaskIndex moved_task) {
    Plan plan = make_plan(chains, length);
    const auto graph_start = Clock::now();
    const LinkGraph graph(plan.tasks.size(), plan.links);
    const double graph_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - graph_start).count();
    for (const Placement& p : reschedule(plan, graph)) {
        plan.tasks[p.task].start = p.start;
        plan.tasks[p.task].end = p.end;
    }

    // The planner drags the task three working days later.
    PlanTask& task = plan.tasks[moved_task];
    const WorkingCalendar& calendar = plan.calendar;
    const int days = calendar.working_days(task.start, task.end);
    task.start = calendar.day_at(calendar.index_of(task.start) + 3);
    task.end = calendar.add_working_days(task.start, days);
    task.not_before = task.start;

    const TaskIndex changed[] = {moved_task};
    std::size_t reached = 0;
    const double cascade_ms = median_ms([&] { reached = cascade(plan, graph, changed).size(); });
    const Reference reference(plan);
    volatile std::int64_t sink = 0;
    const double reference_ms = median_ms([&] { sink = reference.run(); });
    const double build_ms = median_ms([&] { LinkGraph again(plan.tasks.size(), plan.links); });
    (void)sink;

    std::printf("%s: %zu tasks, %zu links, %zu moved\n", what, plan.tasks.size(), plan.links.size(),
                reached);
    std::printf("  cascade            median %8.3f ms  (budget %s)\n", cascade_ms,
                reached >= plan.tasks.size() - 1 ? "20 ms" : "30 ms for the whole request");
    std::printf("  topological pass   median %8.3f ms  (reference; cascade = %.1f x)\n",
                reference_ms, cascade_ms / reference_ms);
    std::printf("  link graph build   median %8.3f ms  (once per set of links; first %.3f ms)\n",
                build_ms, graph_ms);
}

}  // namespace

int main() {
    std::printf("schedule_bench: medians of %d runs\n", kRuns);
    report("move the first task", 1, 10000, 0);
    report("move a task that reaches 100", 100, 100, 50 * 100);
    return 0;
}
