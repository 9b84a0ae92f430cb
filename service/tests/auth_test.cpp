/*
 * Runs a real service over HTTP and checks who may call it, how wrong logins are answered and when
 * a session ends. The fixture tests send requests through an anonymous client and use the
 * fixture's api_, which is logged in, to see what state the service is in afterwards. The plain
 * tests each start their own service over a temporary directory. Two of them first put a fake
 * clock into the options, so a lockout or thirty idle days pass without waiting.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "TestService.h"

namespace gantt::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct TokenCase {
    // Becomes part of the gtest case name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* authorization;  // nullptr: no header
};

void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.name;
}

class UnauthorizedTest : public ApiTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(UnauthorizedTest, DataRoutesAnswer401WithADetail) {
    auto client = service_->client();
    httplib::Headers headers;
    // An empty string is not null, so "Empty" still sends a header with no value while "Missing"
    // sends none.
    if (GetParam().authorization) headers.emplace("Authorization", GetParam().authorization);
    for (const char* path :
         {"/api/projects", "/api/tasks?project_id=1", "/api/dashboard?project_id=1",
          "/api/resources?project_id=1", "/api/baselines?project_id=1"}) {
        const auto reply = client.get(path, headers);
        EXPECT_EQ(reply.status, 401) << path;
        EXPECT_TRUE(reply.body.contains("detail")) << path;
    }
    const auto created = client.post("/api/projects", {{"name", "x"}}, headers);
    EXPECT_EQ(created.status, 401);
    // Asked through the logged-in client: an empty list proves that the refused POST stored
    // nothing.
    EXPECT_EQ(api_->get("/api/projects").body, json::array());
    // The old password is the correct one, so only the missing or bad token can cause the refusal.
    EXPECT_EQ(client
                  .post("/api/auth/change-password",
                        {{"old_password", "tulip586"}, {"new_password", "abcdefg"}}, headers)
                  .status,
              401);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, UnauthorizedTest,
    ::testing::Values(TokenCase{"Missing", nullptr}, TokenCase{"Empty", ""},
                      TokenCase{"SchemeOnly", "Bearer "},
                      TokenCase{"Unknown", "Bearer AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
                      TokenCase{"OtherScheme", "Basic YWRtaW46dHVsaXA1ODY="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiTest, RefusedLoginsAndPasswordChangesAre400NotUnauthorized) {
    auto client = service_->client();
    for (const json& body : {json{{"username", "admin"}, {"password", "wrong"}},
                             json{{"username", "nobody"}, {"password", "tulip586"}},
                             json{{"username", "admin"}}, json::object()}) {
        const auto reply = client.post("/api/auth/login", body);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_TRUE(reply.body.at("detail").is_string());
    }
    // A stale token sent along does not spoil a login.
    const auto stale =
        client.post("/api/auth/login", {{"username", "admin"}, {"password", "tulip586"}},
                    {{"Authorization", "Bearer stale"}});
    EXPECT_EQ(stale.status, 200);

    // Each body breaks one thing: a wrong old password, a new one of three characters, then no new
    // one at all.
    for (const json& body : {json{{"old_password", "wrong"}, {"new_password", "abcdefg"}},
                             json{{"old_password", "tulip586"}, {"new_password", "abc"}},
                             json{{"old_password", "tulip586"}}}) {
        const auto reply = api_->post("/api/auth/change-password", body);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_TRUE(reply.body.at("detail").is_string());
    }
    EXPECT_EQ(api_->get("/api/projects").status, 200);  // still logged in
}

TEST(LoginThrottling, RepeatedFailuresEndIn429UntilThePausePasses) {
    TempDir dir;
    auto options = fast_options(dir.path());
    // Declared before the service because the clock lambda holds a reference to it, and atomic
    // because the service may read it from its own threads.
    std::atomic<int> seconds{0};
    options.auth.throttle_clock = [&seconds] {
        return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load()));
    };
    TestService service(options);
    auto client = service.client();
    const json wrong = {{"username", "admin"}, {"password", "guess"}};
    // The failure that reaches the limit is still answered 400; only the attempt after it gets
    // 429, even with the right password.
    for (int i = 0; i < options.auth.throttle.lockout_failures; ++i) {
        EXPECT_EQ(client.post("/api/auth/login", wrong).status, 400) << i;
    }
    const auto refused =
        client.post("/api/auth/login", {{"username", "admin"}, {"password", "tulip586"}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_NE(refused.body.at("detail").get<std::string>().find("秒后再试"), std::string::npos);
    // The clock stands still between requests, so this lands exactly on the end of the pause, and
    // the login must already pass there.
    seconds += static_cast<int>(options.auth.throttle.lockout.count());
    EXPECT_EQ(
        client.post("/api/auth/login", {{"username", "admin"}, {"password", "tulip586"}}).status,
        200);
}

TEST(LoginThrottling, ParallelGuessesCheckNoMoreThanTheLockoutAllows) {
    TempDir dir;
    TestService service(fast_options(dir.path()));
    const int allowed = fast_options(dir.path()).auth.throttle.lockout_failures;
    constexpr int kGuesses = 32;
    // Start gate: each thread connects, counts itself in and spins until all 32 are there, so the
    // guesses arrive together.
    std::atomic<int> ready{0};
    std::atomic<int> checked{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuesses; ++i) {
        guessers.emplace_back([&, i] {
            auto client = service.client();
            EXPECT_EQ(client.get("/api/health").status, 200);  // connected before the race
            ++ready;
            while (ready < kGuesses) std::this_thread::yield();
            const auto reply =
                client.post("/api/auth/login",
                            {{"username", "admin"}, {"password", "guess" + std::to_string(i)}});
            if (reply.status == 400) ++checked;
            if (reply.status == 429) ++refused;
        });
    }
    for (auto& guesser : guessers) guesser.join();
    // With a limit of 5, say, exactly 5 guesses get 400 and 27 get 429. One more 400 would mean
    // that parallel requests slipped past the count.
    EXPECT_EQ(checked, allowed);
    EXPECT_EQ(refused, kGuesses - allowed);
}

TEST(SessionLifetime, ATokenExpiresAfterThirtyDaysWithoutUse) {
    TempDir dir;
    auto options = fast_options(dir.path());
    std::atomic<long> offset{0};
    options.auth.clock = [&offset] {
        return std::chrono::system_clock::now() + std::chrono::seconds(offset.load());
    };
    TestService service(options);
    auto api = service.logged_in_client();
    constexpr long kDay = 24 * 3600;
    // Day 29 is inside the limit and moves expiry to day 59, so day 58 passes although it is far
    // more than 30 days after login.
    offset = 29 * kDay;
    EXPECT_EQ(api.get("/api/projects").status, 200);  // a use renews the session
    offset = 58 * kDay;
    EXPECT_EQ(api.get("/api/projects").status, 200);
    // 31 days after the last use on day 58, one more than allowed.
    offset = 89 * kDay;
    EXPECT_EQ(api.get("/api/projects").status, 401);
    // With the clock back at the start the token would be in date again, so a 401 here shows that
    // expiry ended the session for good.
    offset = 0;
    EXPECT_EQ(api.get("/api/projects").status, 401);  // gone for good
}

}  // namespace
}  // namespace gantt::test
