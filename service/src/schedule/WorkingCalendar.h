#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "schedule/Day.h"

namespace gantt::schedule {

// One dated exception to the weekly pattern: a holiday (`working` false) or a
// make-up working day (`working` true).
struct CalendarException {
    Day day = 0;
    bool working = false;

    bool operator==(const CalendarException&) const = default;
};

// Which days are worked: a weekly pattern plus dated exceptions.
//
// Every rule is expressed through the working-day index: `index_of(day)` is
// the number of working days before `day`, counted from a fixed origin, so
// moving by n working days is adding n to an index. With the default
// calendar (every day worked) the index is the day number itself and all of
// this is plain calendar-day arithmetic.
class WorkingCalendar {
public:
    static constexpr std::uint8_t kEveryDay = 0x7f;
    static constexpr std::uint8_t kMondayToFriday = 0x1f;

    // Every day is a working day.
    WorkingCalendar() : WorkingCalendar(kEveryDay, {}) {}

    // `working_weekdays`: bit i set when weekday i (0 = Monday) is worked; at
    // least one must be (std::invalid_argument otherwise). An exception
    // overrides the pattern on its day; of several for one day the last wins.
    WorkingCalendar(std::uint8_t working_weekdays, std::vector<CalendarException> exceptions);

    std::uint8_t working_weekdays() const { return mask_; }
    bool is_every_day() const { return mask_ == kEveryDay && ex_day_.empty(); }

    bool is_working(Day day) const;

    // Working days in [first, last]; 0 when last is before first.
    int working_days(Day first, Day last) const;

    // The last day of a task of `days` working days that starts on `start`
    // (counted from the first working day on or after it): Friday + 2 is the
    // following Monday in a Monday-to-Friday week. `days` of 0 or 1 give that
    // first working day itself.
    Day add_working_days(Day start, int days) const;

    // The first working day on or after `day`: where a dropped start lands.
    Day snap_start(Day day) const { return day_at(index_of(day)); }
    // The last working day on or before `day`: where a dropped end lands.
    Day snap_end(Day day) const { return day_at(index_of(day + 1) - 1); }

    // Working days before `day` (from a fixed origin; may be negative).
    std::int64_t index_of(Day day) const;
    // The working day whose index is `index`; day_at(index_of(d)) == snap_start(d).
    Day day_at(std::int64_t index) const;

private:
    std::int64_t pattern_index(Day day) const;
    Day pattern_day(std::int64_t index) const;

    std::uint8_t mask_;
    int per_week_;
    std::array<int, 8> before_weekday_{};  // worked weekdays before weekday r
    std::array<int, 7> nth_weekday_{};     // weekday of the k-th worked weekday
    // Exceptions that change the pattern, by day, with the running adjustment
    // of the index after each (`shift_[k]` = sum of the first k) and each
    // one's own index.
    std::vector<Day> ex_day_;
    std::vector<std::int8_t> ex_delta_;
    std::vector<std::int64_t> shift_;
    std::vector<std::int64_t> ex_index_;
};

}  // namespace gantt::schedule
