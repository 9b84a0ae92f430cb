/*
 * Tests the rules that incoming data has to meet: real dates, colours, blank names, rounded
 * averages, the shape of JSON bodies, and the hosts and origins that may call the service. Dates
 * and colours take their cases from shared JSON tables, loaded while the suites are instantiated.
 * The other cases are written out here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http/AccessPolicy.h"
#include "http/ApiError.h"
#include "http/JsonBody.h"
#include "records/RecordRules.h"
#include "storage/TaskStore.h"

namespace gantt {
namespace {

struct TextCase {
    std::string text;
    bool expected;
};

// GoogleTest prints a case with this operator, so the text itself appears in its messages.
std::ostream& operator<<(std::ostream& out, const TextCase& item) {
    return out << '"' << item.text << '"';
}

// A table of cases the interface's tests read too: {"valid": [...], "invalid": [...]}.
std::vector<TextCase> shared_cases(const std::string& file) {
    // The directory macro must expand to a string literal, since it is joined to "/rules/" at
    // compile time.
    const std::string path = std::string(LUMORA_TESTDATA_DIR "/rules/") + file;
    std::ifstream in(path);
    // The last argument turns parse exceptions off: an absent or malformed file gives a discarded
    // value instead of throwing outside a test.
    const auto table = nlohmann::json::parse(in, nullptr, false);
    if (table.is_discarded()) return {{"unreadable table " + path, false}};  // fails below
    std::vector<TextCase> cases;
    for (const auto& text : table.at("valid")) cases.push_back({text.get<std::string>(), true});
    for (const auto& text : table.at("invalid")) cases.push_back({text.get<std::string>(), false});
    return cases;
}

class CalendarDateTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(CalendarDateTest, AcceptsOnlyRealDays) {
    EXPECT_EQ(is_calendar_date(GetParam().text), GetParam().expected) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Dates, CalendarDateTest,
                         ::testing::ValuesIn(shared_cases("calendar_dates.json")));

class ColourTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(ColourTest, AcceptsHashAndSixHexDigits) {
    EXPECT_EQ(is_colour(GetParam().text), GetParam().expected) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Colours, ColourTest, ::testing::ValuesIn(shared_cases("colours.json")));

class BlankTest : public ::testing::TestWithParam<TextCase> {};
TEST_P(BlankTest, SeesWhiteSpaceOnly) {
    EXPECT_EQ(is_blank(GetParam().text), GetParam().expected) << GetParam().text;
}
// The escapes are UTF-8 bytes, C2 A0 being the no-break space. Blank therefore covers Unicode
// spaces as well as ASCII ones, while other multi-byte text must not be taken for blank.
INSTANTIATE_TEST_SUITE_P(Names, BlankTest,
                         ::testing::Values(TextCase{"", true}, TextCase{"  \t\n", true},
                                           TextCase{"\xE3\x80\x80", true},  // ideographic space
                                           TextCase{"\xC2\xA0 ", true}, TextCase{" a ", false},
                                           TextCase{"设计", false}));

TEST(AveragePercent, RoundsHalfUpAndIsZeroWithoutTasks) {
    // A count of zero must give 0 and not a division by zero.
    EXPECT_EQ(average_percent(0, 0), 0);
    EXPECT_EQ(average_percent(100, 3), 33);  // 33.3
    EXPECT_EQ(average_percent(200, 3), 67);  // 66.7
    EXPECT_EQ(average_percent(101, 2), 51);  // 50.5
    EXPECT_EQ(average_percent(100, 1), 100);
}

TEST(JsonLimits, RefusesDeepNestingAndNonObjects) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Besides the deep array, these are a non-object, a truncated object, a bare string and an
    // object with text after its end.
    for (const std::string& text : {deep, std::string("[1]"), std::string("{\"a\":"),
                                    std::string("\"text\""), std::string("{\"a\":1}x")}) {
        // Caught by hand and not with EXPECT_THROW, because the status has to be checked too.
        try {
            JsonBody::parse(text);
            // Cut to 20 characters, as the deep text is 200000 long.
            ADD_FAILURE() << "accepted " << text.substr(0, 20);
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), 400);
        }
    }
    // Puts that many arrays inside one object, so nested(20) is 21 levels deep. The limit lies
    // somewhere between the two depths tried below, and neither call pins it exactly.
    const auto nested = [](int depth) {
        return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    EXPECT_NO_THROW(JsonBody::parse(nested(20)));
    EXPECT_THROW(JsonBody::parse(nested(40)), ApiError);
    EXPECT_NO_THROW(JsonBody::parse(R"({"a":[[[[{"b":[1]}]]]]})"));
}

TEST(AccessPolicy, AllowsLoopbackHostsWithTheServicePortAndListedOrigins) {
    AccessPolicy policy({"http://localhost:5173"}, 8010);
    EXPECT_TRUE(policy.host_allowed("127.0.0.1:8010"));
    EXPECT_TRUE(policy.host_allowed("localhost:8010"));
    EXPECT_TRUE(policy.host_allowed("LocalHost:8010"));
    // The whole host must match, port included: a missing or different port, a longer name that
    // merely starts with localhost, and the IPv6 loopback are all refused.
    for (const char* host : {"127.0.0.1", "127.0.0.1:8011", "evil.example:8010",
                             "localhost.evil.example:8010", "", "127.0.0.1:8010x", "[::1]:8010"}) {
        EXPECT_FALSE(policy.host_allowed(host)) << host;
    }
    // Accepted although it is not in the list given to the constructor.
    EXPECT_TRUE(policy.origin_allowed("app://localhost"));
    EXPECT_TRUE(policy.origin_allowed("http://localhost:5173"));
    for (const char* origin :
         {"null", "http://localhost:5174", "https://evil.example", "app://localhost.evil", ""}) {
        EXPECT_FALSE(policy.origin_allowed(origin)) << origin;
    }
}

}  // namespace
}  // namespace gantt
