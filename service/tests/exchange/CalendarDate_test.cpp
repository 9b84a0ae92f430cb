/*
 * Checks the ways a CalendarDate is made: from loosely written text, from strict ISO text and from
 * a spreadsheet's serial number. The loose and serial tests each run over a table of inputs,
 * comparing the day's iso() form, and a null expected value means that the input must be refused.
 */
#include "CalendarDate.h"

#include <gtest/gtest.h>

namespace gantt::exchange {
namespace {

struct LooseCase {
    const char* text;
    const char* expected;  // nullptr: refused
};

// GoogleTest finds this overload through the namespace of its argument and uses it to show the
// case in its output, in place of the raw bytes of the struct.
void PrintTo(const LooseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class LooseDateTest : public ::testing::TestWithParam<LooseCase> {};

TEST_P(LooseDateTest, ParsesRealDaysOnly) {
    const auto& c = GetParam();
    const auto day = CalendarDate::parse_loose(c.text);
    if (c.expected) {
        // Asserted, because the next line dereferences the optional.
        ASSERT_TRUE(day) << c.text;
        EXPECT_EQ(day->iso(), c.expected);
    } else {
        EXPECT_FALSE(day) << c.text;
    }
}

// With dashes the month and day need two digits, while slashes allow one or two, so 2024/5/1
// passes but 2024-5-1 and 2024/005/1 do not. The century rule is covered both ways: 2000 is
// divisible by 400 and has a 29 February, 1900 is not and has none.
INSTANTIATE_TEST_SUITE_P(
    Texts, LooseDateTest,
    ::testing::Values(LooseCase{"2024-05-01", "2024-05-01"}, LooseCase{"2024/5/1", "2024-05-01"},
                      LooseCase{"2024/05/01", "2024-05-01"}, LooseCase{"2024-02-29", "2024-02-29"},
                      LooseCase{"2000/2/29", "2000-02-29"}, LooseCase{"2023-02-29", nullptr},
                      LooseCase{"1900/2/29", nullptr}, LooseCase{"2024-04-31", nullptr},
                      LooseCase{"2024-13-01", nullptr}, LooseCase{"2024-5-1", nullptr},
                      LooseCase{"2024/5-1", nullptr}, LooseCase{"24/5/1", nullptr},
                      LooseCase{"2024-05-01x", nullptr}, LooseCase{"", nullptr},
                      LooseCase{"0000-01-01", nullptr}, LooseCase{"2024/005/1", nullptr}));

TEST(CalendarDateTest, IsoIsStrict) {
    EXPECT_TRUE(CalendarDate::parse_iso("2024-12-31"));
    EXPECT_FALSE(CalendarDate::parse_iso("2024/12/31"));
    EXPECT_FALSE(CalendarDate::parse_iso("2024-1-31"));
}

// `date1904` picks the day from which serials count. The two systems lie 1462 days apart, so 45413
// and, with the flag set, 43951 both mean 2024-05-01.
struct SerialCase {
    double serial;
    bool date1904;
    const char* expected;
};

void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.serial << (c.date1904 ? " (1904)" : "");
}

class SerialDateTest : public ::testing::TestWithParam<SerialCase> {};

// In the 1900 system, serials after 60 run one ahead of the real count: 61 is 1900-03-01, which is
// the 60th day of that year. A fraction is the time of day and is dropped, so 45413.75 gives the
// same day as 45413.
TEST_P(SerialDateTest, MatchesSpreadsheetCalendar) {
    const auto& c = GetParam();
    const auto day = CalendarDate::from_serial(c.serial, c.date1904);
    if (c.expected) {
        ASSERT_TRUE(day) << c.serial;
        EXPECT_EQ(day->iso(), c.expected);
    } else {
        EXPECT_FALSE(day) << c.serial;
    }
}

// Reference values as spreadsheet programs show them.
INSTANTIATE_TEST_SUITE_P(
    Serials, SerialDateTest,
    ::testing::Values(SerialCase{1, false, "1900-01-01"}, SerialCase{59, false, "1900-02-28"},
                      SerialCase{60, false, nullptr},  // the phantom 1900-02-29
                      SerialCase{61, false, "1900-03-01"}, SerialCase{45413, false, "2024-05-01"},
                      SerialCase{45413.75, false, "2024-05-01"},
                      SerialCase{2958465, false, "9999-12-31"}, SerialCase{2958466, false, nullptr},
                      SerialCase{0, false, nullptr}, SerialCase{-5, false, nullptr},
                      SerialCase{0, true, "1904-01-01"}, SerialCase{43951, true, "2024-05-01"}));

}  // namespace
}  // namespace gantt::exchange
