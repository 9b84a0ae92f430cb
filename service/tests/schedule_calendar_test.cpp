/*
 * Checks the date layer that the scheduler counts with: text to day number and back, the
 * working-day arithmetic, and the reading of iCalendar events into exceptions. The arithmetic is
 * tested twice, against a JSON table that the fixture loads once into static members, and against
 * a naive day-by-day model on seeded random calendars. The iCalendar test compares the whole list
 * of exceptions and the exact error texts. Dates in the JSON table and the expected lists go
 * through `day`, which throws on text that does not parse, so a typo fails the test instead of
 * reading an empty optional.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "schedule/Day.h"
#include "schedule/IcsExceptions.h"
#include "schedule/WorkingCalendar.h"

namespace gantt::schedule {
namespace {

using nlohmann::json;

Day day(std::string_view text) {
    const std::optional<Day> parsed = parse_day(text);
    if (!parsed) throw std::invalid_argument(std::string(text));
    return *parsed;
}

TEST(DayTest, ParsesAndFormatsWithoutAClock) {
    struct Case {
        const char* text;
        Day day;
        int weekday;  // 0 = Monday
    };
    // Day 0 is a Thursday, weekday 3, and day -1 must give 2: for days before 1970 the weekday has
    // to wrap round, not come out as a negative remainder.
    for (const Case& c : std::initializer_list<Case>{{"1970-01-01", 0, 3},
                                                     {"1969-12-31", -1, 2},
                                                     {"2000-02-29", 11016, 1},
                                                     {"2026-10-10", 20736, 5},
                                                     {"0001-01-01", -719162, 0},
                                                     {"9999-12-31", 2932896, 4}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_day(c.text), c.day);
        EXPECT_EQ(format_day(c.day), c.text);
        EXPECT_EQ(weekday(c.day), c.weekday);
    }
    // Dates that do not exist (29 February in 2026, month 13, 31 April, year 0) and texts in the
    // wrong form (unpadded month, trailing space, slashes, nothing at all, full-width digits) are
    // refused alike.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-04-31", "0000-01-01", "2026-1-01",
                            "2026-01-01 ", "2026/01/01", "", "２０２６-01-01"}) {
        EXPECT_EQ(parse_day(bad), std::nullopt) << bad;
    }
}

// The cases that the interface's calendar reads too.
class SharedCalendarTable : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. A failed ASSERT only returns from this function,
    // but that is enough to keep `json::parse` from throwing on a stream that did not open.
    static void SetUpTestSuite() {
        std::ifstream in(LUMORA_TESTDATA_DIR "/calendar/working_days.json");
        ASSERT_TRUE(in) << "testdata/calendar/working_days.json";
        table_ = json::parse(in);
        static const std::map<std::string, int> weekdays{
            {"mon", 0}, {"tue", 1}, {"wed", 2}, {"thu", 3}, {"fri", 4}, {"sat", 5}, {"sun", 6}};
        for (const auto& [name, spec] : table_.at("calendars").items()) {
            std::uint8_t mask = 0;
            // Bit 0 is Monday, so mon to fri gives 0b0011111 = 31. An unknown name makes `at`
            // throw instead of silently losing a day.
            for (const auto& w : spec.at("working_weekdays")) mask |= 1u << weekdays.at(w);
            std::vector<CalendarException> exceptions;
            // Holidays go in before make-up days: the last exception given for a day wins, so a
            // date in both lists counts as working.
            for (const auto& d : spec.at("holidays"))
                exceptions.push_back({day(d.get<std::string>()), false});
            for (const auto& d : spec.at("make_up_days"))
                exceptions.push_back({day(d.get<std::string>()), true});
            calendars_.emplace(name, WorkingCalendar(mask, exceptions));
        }
    }
    // A misspelt operation throws here. With `[]` the non-const table would gain a null entry and
    // the loop over it would pass without checking a case.
    static const json& cases(const char* operation) { return table_.at(operation).at("cases"); }
    static const WorkingCalendar& calendar(const json& c) {
        return calendars_.at(c.at("calendar").get<std::string>());
    }
    static Day day_of(const json& c, const char* key) { return day(c.at(key).get<std::string>()); }

    static inline json table_;
    static inline std::map<std::string, WorkingCalendar> calendars_;
};

TEST_F(SharedCalendarTable, EveryCaseHolds) {
    for (const auto& c : cases("is_working")) {
        EXPECT_EQ(calendar(c).is_working(day_of(c, "day")), c.at("working").get<bool>()) << c;
    }
    for (const auto& c : cases("add_working_days")) {
        EXPECT_EQ(format_day(calendar(c).add_working_days(day_of(c, "start"), c.at("days"))),
                  c.at("end"))
            << c;
    }
    for (const auto& c : cases("working_days")) {
        EXPECT_EQ(calendar(c).working_days(day_of(c, "first"), day_of(c, "last")),
                  c.at("count").get<int>())
            << c;
    }
    for (const auto& c : cases("snap_start")) {
        EXPECT_EQ(format_day(calendar(c).snap_start(day_of(c, "day"))), c.at("snapped")) << c;
    }
    for (const auto& c : cases("snap_end")) {
        EXPECT_EQ(format_day(calendar(c).snap_end(day_of(c, "day"))), c.at("snapped")) << c;
    }
}

// The index arithmetic against counting day by day, on random patterns and
// exceptions on both sides of 1970, including the every-day calendar.
TEST(WorkingCalendarTest, AgreesWithCountingDayByDay) {
    std::mt19937 random(20261001);
    for (int round = 0; round < 40; ++round) {
        const Day from = std::uniform_int_distribution<Day>(-800, 800)(random);
        const Day to = from + 120;
        // The random mask lies in 1 to 127, so at least one weekday works; the constructor refuses
        // 0, as the last line of the test shows.
        std::uint8_t mask =
            round == 0 ? WorkingCalendar::kEveryDay : static_cast<std::uint8_t>(random() % 127 + 1);
        std::vector<CalendarException> exceptions;
        const int count = round == 0 ? 0 : static_cast<int>(random() % 25);
        for (int i = 0; i < count; ++i) {
            // Exceptions fall on from + 10 to from + 109, which leaves plain pattern days at both
            // ends of the window. Up to 24 draws can hit one day twice with different flags, which
            // exercises the last-wins rule.
            exceptions.push_back({from + 10 + static_cast<Day>(random() % 100), random() % 2 == 0});
        }
        const WorkingCalendar calendar(mask, exceptions);
        // The naive calendar: the last exception given for a day wins.
        std::map<Day, bool> naive_exceptions;
        for (const auto& e : exceptions) naive_exceptions[e.day] = e.working;
        const auto naive_working = [&](Day d) {
            const auto it = naive_exceptions.find(d);
            return it != naive_exceptions.end() ? it->second : ((mask >> weekday(d)) & 1u) != 0;
        };
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Working days of [from, to] in order; the window's ends are plain
        // pattern weeks, so the snaps stay inside it.
        std::vector<Day> working;
        // The margins cover the sparsest pattern, one working day a week: looking back needs at
        // most 6 days, and five working days from `to` end within 6 + 4 * 7 = 34 days. Narrower
        // margins could leave the iterators below pointing outside the vector.
        for (Day d = from - 14; d <= to + 60; ++d) {
            if (naive_working(d)) working.push_back(d);
        }
        for (Day d = from; d <= to; ++d) {
            ASSERT_EQ(calendar.is_working(d), naive_working(d)) << format_day(d);
            // `next` is the first working day at or after d, and `after - 1` the last one at or
            // before it. On a working day both are d itself, so neither snap may move it.
            const auto next = std::lower_bound(working.begin(), working.end(), d);
            const auto after = std::upper_bound(working.begin(), working.end(), d);
            ASSERT_EQ(calendar.snap_start(d), *next) << format_day(d);
            ASSERT_EQ(calendar.snap_end(d), *(after - 1)) << format_day(d);
            // The count includes the first day: n = 1 gives the snapped start itself. On a Monday
            // to Friday pattern, Friday with n = 2 gives Monday.
            for (int n : {1, 2, 5}) {
                ASSERT_EQ(calendar.add_working_days(d, n), *(next + n - 1)) << format_day(d);
            }
            ASSERT_EQ(calendar.working_days(from, d),
                      std::count_if(working.begin(), working.end(),
                                    [&](Day w) { return w >= from && w <= d; }));
            if (mask == WorkingCalendar::kEveryDay && exceptions.empty()) {
                ASSERT_EQ(calendar.index_of(d), d);
            }
        }
    }
    EXPECT_THROW(WorkingCalendar(0, {}), std::invalid_argument);
}

TEST(IcsExceptionsTest, ReadsAllDayEventsAsHolidaysAndMakeUpDays) {
    // CRLF lines, a folded summary, an exclusive multi-day DTEND, an event
    // without DTEND, a timed meeting (skipped) and a make-up day.
    const std::string ics =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261001\r\nDTEND;VALUE=DATE:20261004\r\n"
        "SUMMARY:国庆\r\n  节\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART:20261009T090000Z\r\nDTEND:20261009T100000Z\r\n"
        "SUMMARY:例会\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261010\r\nSUMMARY:国庆节补\r\n 班\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20260928\r\nDTEND;VALUE=DATE:20260929\r\n"
        "SUMMARY;LANGUAGE=zh:调休上班\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    // An exclusive DTEND of 4 October gives 1 to 3 October, and the event without DTEND covers one
    // day. Its title is cut by the fold and reads 国庆节补班 only once the lines are joined. The result
    // keeps the order of the events, so 28 September comes last.
    const IcsExceptions read = parse_ics_exceptions(ics);
    ASSERT_EQ(read.error, std::nullopt);
    EXPECT_EQ(read.exceptions, (std::vector<CalendarException>{{day("2026-10-01"), false},
                                                               {day("2026-10-02"), false},
                                                               {day("2026-10-03"), false},
                                                               {day("2026-10-10"), true},
                                                               {day("2026-09-28"), true}}));

    struct Bad {
        const char* text;
        const char* error;
    };
    // These texts use bare LF, and two of them stop without END:VCALENDAR, yet the error named is
    // the one about the event. Events are numbered from 1. The last one spans 1461 days.
    for (const Bad& bad : std::initializer_list<Bad>{
             {"任务,开始\n", "不是 iCalendar 日历文件（.ics）"},
             {"BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20261301\nEND:VEVENT\n",
              "日历文件第 1 个事件的日期无法识别"},
             {"BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20260101\n"
              "DTEND;VALUE=DATE:20300101\nEND:VEVENT\n",
              "日历文件第 1 个事件跨度过长"}}) {
        EXPECT_EQ(parse_ics_exceptions(bad.text).error, bad.error) << bad.text;
    }
}

}  // namespace
}  // namespace gantt::schedule
