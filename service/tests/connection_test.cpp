#include <gtest/gtest.h>

#include <atomic>

#include "TestService.h"

namespace gantt::test {
namespace {

using namespace std::chrono_literals;

// A service that gives up on slow and idle connections within a second.
ServiceOptions quick_limits(const std::filesystem::path& dir) {
    auto options = fast_options(dir);
    options.limits.header_time = 1s;
    options.limits.idle_time = 1s;
    return options;
}

struct HeadOnly {
    const char* name;
    std::string request;  // {PORT} and {TOKEN} stand for the fixture's
    int status;
};

void PrintTo(const HeadOnly& c, std::ostream* os) {
    *os << c.name;
}

// Requests refused on their headers: the answer comes although the body they
// announce is never sent, and the connection ends with it.
class RefusedOnHeadersTest : public ApiTest, public ::testing::WithParamInterface<HeadOnly> {};

TEST_P(RefusedOnHeadersTest, IsAnsweredWithoutWaitingForTheBody) {
    std::string request = GetParam().request;
    const auto fill = [&request](const std::string& placeholder, const std::string& value) {
        const auto at = request.find(placeholder);
        if (at != std::string::npos) request.replace(at, placeholder.size(), value);
    };
    fill("{PORT}", std::to_string(service_->port()));
    fill("{PORT}", std::to_string(service_->port()));
    fill("{TOKEN}", api_->token());

    RawConnection connection(service_->port());
    ASSERT_TRUE(connection.send(request));
    // The service waits 5 s for a body that stalls; the answer must come well before.
    const auto head = connection.read_head(3s);
    EXPECT_EQ(head.status, GetParam().status) << head.text;
    EXPECT_NE(head.text.find("Connection: close"), std::string::npos) << head.text;
    EXPECT_TRUE(connection.closed_within(3s));
    EXPECT_EQ(api_->get("/api/projects").status, 200);
}

const std::string kUpload =
    "POST /api/import/tasks HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
    "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 20000000\r\n";

INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedOnHeadersTest,
    ::testing::Values(HeadOnly{"ForeignOrigin", kUpload + "Origin: https://evil.example\r\n\r\n",
                               403},
                      HeadOnly{"NoToken", kUpload + "\r\n", 401},
                      HeadOnly{"NoTokenOnJson",
                               "POST /api/projects HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
                               "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n",
                               401},
                      HeadOnly{"JsonOverItsLimit",
                               "POST /api/projects HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
                               "Authorization: Bearer {TOKEN}\r\nContent-Length: 2000000\r\n\r\n",
                               413},
                      HeadOnly{"OverTheRequestLimit",
                               "POST /api/import/tasks HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
                               "Authorization: Bearer {TOKEN}\r\nContent-Length: 30000000\r\n\r\n",
                               413},
                      HeadOnly{"OverTheLimitAskingToContinue",
                               "PUT /api/tasks/1 HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
                               "Expect: 100-continue\r\nContent-Length: 99999999999\r\n\r\n",
                               413},
                      HeadOnly{"TwoHostHeaders",
                               "POST /api/projects HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
                               "Host: evil.example\r\nContent-Length: 10\r\n\r\n",
                               400},
                      HeadOnly{"UnknownMethod",
                               "PATCH /api/projects HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\n"
                               "Transfer-Encoding: chunked\r\n\r\n",
                               405}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlowConnections, TimeOutAndDoNotHoldUpOthers) {
    TempDir dir;
    TestService service(quick_limits(dir.path()));
    const std::string host = "Host: 127.0.0.1:" + std::to_string(service.port()) + "\r\n";

    // Far more than the threads kept ready: headers sent a byte at a time, and
    // a connection that never sends anything.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service.port()));
        slow.back()->send("GET /api/health HTTP/1.1\r\n" + host + "X-Slow: ");
    }
    RawConnection idle(service.port());
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (auto& connection : slow) connection->send("x");
            std::this_thread::sleep_for(100ms);
        }
    });

    auto client = service.client();
    EXPECT_EQ(client.get("/api/health").status, 200);
    // The header deadline ends the trickling ones although bytes keep coming.
    for (auto& connection : slow) EXPECT_TRUE(connection->closed_within(5s));
    EXPECT_TRUE(idle.closed_within(5s));
    done = true;
    trickle.join();

    // A kept-alive client reconnects after its idle connection was closed.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(client.get("/api/health").status, 200);
}

}  // namespace
}  // namespace gantt::test
