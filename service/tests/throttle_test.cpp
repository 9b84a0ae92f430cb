/*
 * Tests the login throttle against a clock that the fixture moves by hand, so that a lockout of a
 * minute passes without waiting. Failures are recorded for one name, and check then tells whether
 * the next attempt is delayed or refused, and for how long.
 */
#include <gtest/gtest.h>

#include "auth/LoginThrottle.h"

namespace gantt {
namespace {

using namespace std::chrono_literals;

class LoginThrottleTest : public ::testing::Test {
protected:
    // The throttle reads this through its callback, so adding to it moves time on. It and the
    // policy are declared before the throttle because members are initialised in that order.
    std::chrono::steady_clock::time_point now{};
    LoginThrottle::Policy policy{.free_failures = 2,
                                 .base_delay = 100ms,
                                 .max_delay = 400ms,
                                 .lockout_failures = 5,
                                 .lockout = 60s,
                                 .memory = 900s};
    LoginThrottle throttle{policy, [this] { return now; }};

    void fail(int times) {
        for (int i = 0; i < times; ++i) throttle.record_failure("admin");
    }
};

TEST_F(LoginThrottleTest, DelayGrowsAfterTheFreeFailuresThenLocksOut) {
    // Entry i is the delay after i failures: two are free, then 100 ms doubles up to the cap of
    // 400 ms. The fifth failure locks.
    const std::vector<std::chrono::milliseconds> expected = {0ms, 0ms, 100ms, 200ms, 400ms};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto verdict = throttle.check("admin");
        EXPECT_FALSE(verdict.refused) << "after " << i << " failures";
        EXPECT_EQ(verdict.delay, expected[i]) << "after " << i << " failures";
        fail(1);
    }
    const auto locked = throttle.check("admin");
    EXPECT_TRUE(locked.refused);
    EXPECT_EQ(locked.retry_after, 60s);
    EXPECT_FALSE(throttle.check("someone-else").refused);
}

TEST_F(LoginThrottleTest, LockoutEndsAfterThePauseAndSuccessForgets) {
    fail(5);
    now += 59s;
    EXPECT_TRUE(throttle.check("admin").refused);
    EXPECT_EQ(throttle.check("admin").retry_after, 1s);
    now += 1s;
    EXPECT_FALSE(throttle.check("admin").refused);
    fail(1);  // one more failure locks again at once
    EXPECT_TRUE(throttle.check("admin").refused);
    throttle.record_success("admin");
    EXPECT_EQ(throttle.check("admin").delay, 0ms);
}

TEST_F(LoginThrottleTest, OldFailuresAreForgotten) {
    fail(4);
    // Exactly the policy's memory span, which is already enough to forget. The next failure
    // therefore counts as the first, not the fifth.
    now += 900s;
    EXPECT_EQ(throttle.check("admin").delay, 0ms);
    fail(1);
    EXPECT_EQ(throttle.check("admin").delay, 0ms);
}

}  // namespace
}  // namespace gantt
