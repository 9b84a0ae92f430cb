#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Service.h"

namespace gantt::test {

// A fresh folder under the system's temp folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Reply {
    int status = 0;  // 0: no answer
    nlohmann::json body;
    std::string text;
    httplib::Headers headers;
    std::string header(const std::string& name) const;
};

// Talks JSON to a service over real HTTP on one keep-alive connection.
class ApiClient {
public:
    explicit ApiClient(int port, std::string token = {});

    Reply get(const std::string& path, const httplib::Headers& extra = {});
    Reply post(const std::string& path, const nlohmann::json& body,
               const httplib::Headers& extra = {});
    Reply post_text(const std::string& path, const std::string& body,
                    const httplib::Headers& extra = {});
    Reply put(const std::string& path, const nlohmann::json& body,
              const httplib::Headers& extra = {});
    Reply del(const std::string& path, const httplib::Headers& extra = {});
    Reply options(const std::string& path, const httplib::Headers& headers);

    void set_token(std::string token) { token_ = std::move(token); }
    const std::string& token() const { return token_; }

private:
    httplib::Headers headers(const httplib::Headers& extra) const;
    static Reply to_reply(const httplib::Result& result);

    std::string token_;
    std::unique_ptr<httplib::Client> client_;
};

// A bare TCP connection to the service, for requests an HTTP client would
// not send as they stand (slowly, with two Host headers, without their body).
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the service has closed the connection.
    bool send(std::string_view bytes);
    // The answer's status and headers, as they come within `wait` (status 0 when none came).
    struct Head {
        int status = 0;
        std::string text;
    };
    Head read_head(std::chrono::milliseconds wait);
    // True when the service closes the connection within `wait` (input it sends meanwhile is
    // skipped).
    bool closed_within(std::chrono::milliseconds wait);

private:
    int fd_ = -1;
};

// Cheap password hashing and a quick throttle, so tests run fast.
ServiceOptions fast_options(const std::filesystem::path& data_dir);

// A service running in this process on a free port.
class TestService {
public:
    explicit TestService(const std::filesystem::path& data_dir);
    explicit TestService(ServiceOptions options);
    ~TestService();

    int port() const { return port_; }
    ApiClient client(std::string token = {}) const { return ApiClient(port_, std::move(token)); }
    // Logs in as admin and answers a client carrying the token.
    ApiClient logged_in_client(const std::string& password = "tulip586") const;

private:
    std::unique_ptr<Service> service_;
    std::thread thread_;
    int port_ = 0;
};

// The names of a list of task records, sorted.
std::vector<std::string> sorted_names(const nlohmann::json& tasks);

// Fixture: a logged-in client against a fresh service.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates a project and answers its id.
    std::int64_t create_project(const std::string& name = "项目");
    std::int64_t create_task(std::int64_t project_id,
                             nlohmann::json fields = nlohmann::json::object());
    std::int64_t create_resource(std::int64_t project_id, const std::string& name = "张三");
    nlohmann::json list_tasks(std::int64_t project_id);

    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<TestService> service_;
    std::unique_ptr<ApiClient> api_;
};

}  // namespace gantt::test
