#include "schedule/WorkingCalendar.h"

#include <algorithm>
#include <stdexcept>

namespace gantt::schedule {

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

WorkingCalendar::WorkingCalendar(std::uint8_t working_weekdays,
                                 std::vector<CalendarException> exceptions)
    : mask_(static_cast<std::uint8_t>(working_weekdays & kEveryDay)), per_week_(0) {
    for (int r = 0; r < 7; ++r) {
        before_weekday_[static_cast<std::size_t>(r)] = per_week_;
        if (mask_ & (1u << r)) nth_weekday_[static_cast<std::size_t>(per_week_++)] = r;
    }
    before_weekday_[7] = per_week_;
    if (per_week_ == 0) throw std::invalid_argument("工作日历至少需要一个工作日");

    // Last one given for a day wins; exceptions equal to the pattern change nothing.
    std::stable_sort(exceptions.begin(), exceptions.end(),
                     [](const auto& a, const auto& b) { return a.day < b.day; });
    shift_.push_back(0);
    for (std::size_t i = 0; i < exceptions.size(); ++i) {
        if (i + 1 < exceptions.size() && exceptions[i + 1].day == exceptions[i].day) continue;
        const CalendarException& e = exceptions[i];
        const bool pattern = (mask_ >> weekday(e.day)) & 1u;
        if (e.working == pattern) continue;
        ex_day_.push_back(e.day);
        ex_delta_.push_back(e.working ? 1 : -1);
        shift_.push_back(shift_.back() + ex_delta_.back());
    }
    ex_index_.reserve(ex_day_.size());
    for (std::size_t k = 0; k < ex_day_.size(); ++k) {
        ex_index_.push_back(pattern_index(ex_day_[k]) + shift_[k]);
    }
}

std::int64_t WorkingCalendar::pattern_index(Day day) const {
    // Weeks counted from a Monday: day 0 was a Thursday.
    const std::int64_t from_monday = std::int64_t{day} + 3;
    const std::int64_t weeks = floor_div(from_monday, 7);
    const auto r = static_cast<std::size_t>(from_monday - weeks * 7);
    // Less the index of day 0 itself, so that with every day worked the
    // index is the day number.
    return weeks * per_week_ + before_weekday_[r] - before_weekday_[3];
}

Day WorkingCalendar::pattern_day(std::int64_t index) const {
    index += before_weekday_[3];
    const std::int64_t weeks = floor_div(index, per_week_);
    const auto k = static_cast<std::size_t>(index - weeks * per_week_);
    return static_cast<Day>(weeks * 7 + nth_weekday_[k] - 3);
}

bool WorkingCalendar::is_working(Day day) const {
    const auto it = std::lower_bound(ex_day_.begin(), ex_day_.end(), day);
    if (it != ex_day_.end() && *it == day)
        return ex_delta_[static_cast<std::size_t>(it - ex_day_.begin())] > 0;
    return (mask_ >> weekday(day)) & 1u;
}

std::int64_t WorkingCalendar::index_of(Day day) const {
    if (ex_day_.empty()) return pattern_index(day);
    const auto before = std::lower_bound(ex_day_.begin(), ex_day_.end(), day) - ex_day_.begin();
    return pattern_index(day) + shift_[static_cast<std::size_t>(before)];
}

Day WorkingCalendar::day_at(std::int64_t index) const {
    if (ex_day_.empty()) return pattern_day(index);
    // The last exception whose own index is at most `index`: the wanted day is
    // that exception itself (a make-up day) or a pattern day after it.
    const auto after = std::upper_bound(ex_index_.begin(), ex_index_.end(), index);
    if (after == ex_index_.begin()) return pattern_day(index);
    const auto k = static_cast<std::size_t>(after - ex_index_.begin() - 1);
    if (ex_delta_[k] > 0 && ex_index_[k] == index) return ex_day_[k];
    return pattern_day(index - shift_[k + 1]);
}

int WorkingCalendar::working_days(Day first, Day last) const {
    if (last < first) return 0;
    return static_cast<int>(index_of(last + 1) - index_of(first));
}

Day WorkingCalendar::add_working_days(Day start, int days) const {
    return day_at(index_of(start) + std::max(days, 1) - 1);
}

}  // namespace gantt::schedule
