/*
 * Checks which Host and Origin headers the service accepts, using a service with one extra allowed
 * origin. Requests go through the plain client without logging in, so a refusal can be told apart
 * by its status: 403 for a forbidden host or origin, 401 for an accepted origin that lacks a
 * token. Allowed origins must be echoed in the answer, and refused ones must get no CORS header at
 * all.
 */
#include <gtest/gtest.h>

#include "TestService.h"

namespace gantt::test {
namespace {

class AccessTest : public ::testing::Test {
protected:
    AccessTest()
        : service_([this] {
              // The lambda runs while service_ is being initialised and reads dir_, so dir_ has to
              // stay declared before it. Destruction goes the other way, stopping the service
              // before its folder is removed.
              auto options = fast_options(dir_.path());
              options.allowed_origins = {"http://localhost:5173"};
              return options;
          }()) {}

    TempDir dir_;
    TestService service_;
};

TEST_F(AccessTest, ForeignHostNamesAreForbidden) {
    auto client = service_.client();
    const std::string port = std::to_string(service_.port());
    // Covers a foreign name with the right port, a local address with the wrong port, a local name
    // without a port, and a foreign name alone.
    for (const std::string& host : std::vector<std::string>{"evil.example:" + port, "127.0.0.1:1",
                                                            "localhost", "attacker.test"}) {
        const auto reply = client.get("/api/health", {{"Host", host}});
        EXPECT_EQ(reply.status, 403) << host;
        EXPECT_TRUE(reply.body.contains("detail")) << host;
    }
    EXPECT_EQ(client.get("/api/health", {{"Host", "localhost:" + port}}).status, 200);
    EXPECT_EQ(client.get("/api/health").status, 200);  // 127.0.0.1:port
}

TEST_F(AccessTest, CorsOnlyForTheShellAndListedOrigins) {
    auto client = service_.client();
    for (const char* origin : {"app://localhost", "http://localhost:5173"}) {
        const auto preflight = client.options(
            "/api/tasks", {{"Origin", origin},
                           {"Access-Control-Request-Method", "PUT"},
                           {"Access-Control-Request-Headers", "authorization,content-type"}});
        // The preflight carries no token, so it has to be answered before any login check.
        EXPECT_EQ(preflight.status, 204) << origin;
        EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), origin);
        EXPECT_EQ(preflight.header("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE");
        EXPECT_EQ(preflight.header("Access-Control-Allow-Headers"),
                  "Content-Type, Authorization, If-Match, X-Gesture, X-Gesture-Id");

        const auto unauthorized = client.get("/api/projects", {{"Origin", origin}});
        EXPECT_EQ(unauthorized.status, 401);  // readable by the page: CORS headers present
        EXPECT_EQ(unauthorized.header("Access-Control-Allow-Origin"), origin);
    }
    // The last origin differs from the listed one only in its port, and "null" is what browsers
    // send for an opaque origin such as a sandboxed frame.
    for (const char* origin : {"https://evil.example", "null", "http://localhost:5174"}) {
        const auto preflight = client.options(
            "/api/tasks", {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
        EXPECT_EQ(preflight.status, 403) << origin;
        EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "") << origin;
        // The credentials are the ones that log in elsewhere, so the 403 comes from the origin and
        // not from a failed login.
        const auto login =
            client.post("/api/auth/login", {{"username", "admin"}, {"password", "tulip586"}},
                        {{"Origin", origin}});
        EXPECT_EQ(login.status, 403) << origin;
        EXPECT_EQ(login.header("Access-Control-Allow-Origin"), "") << origin;
    }
    // No Origin at all (the shell's own health check, curl): served, no CORS headers.
    const auto plain = client.get("/api/health");
    EXPECT_EQ(plain.status, 200);
    // An absent header reads as "" here.
    EXPECT_EQ(plain.header("Access-Control-Allow-Origin"), "");
}

}  // namespace
}  // namespace gantt::test
