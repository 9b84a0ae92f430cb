/*
 * Runs the real service on a thread of the test process and gives tests two ways to reach it: a
 * JSON client over HTTP and a bare socket. TestService binds first, so the port is known, then
 * starts the thread and polls the health route until it answers. The fixture stacks a temp folder,
 * a service and a logged-in client, and takes them down in reverse. Its create helpers post small
 * valid records, so a test spells out only the fields it cares about.
 */
#include "TestService.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <random>

namespace gantt::test {

TempDir::TempDir() {
    std::random_device random;
    // The process id and a random number keep test programs running side by side out of each
    // other's folders.
    path_ = std::filesystem::temp_directory_path() /
            ("gantt-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string Reply::header(const std::string& name) const {
    // A missing header reads as an empty string, so comparing with "" checks for absence.
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

ApiClient::ApiClient(int port, std::string token)
    : token_(std::move(token)), client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);  // headers and body go out as two writes
    client_->set_read_timeout(30, 0);
}

httplib::Headers ApiClient::headers(const httplib::Headers& extra) const {
    httplib::Headers all = extra;
    // An Authorization header given by the test wins over the stored token.
    if (!token_.empty() && all.find("Authorization") == all.end()) {
        all.emplace("Authorization", "Bearer " + token_);
    }
    return all;
}

Reply ApiClient::to_reply(const httplib::Result& result) {
    Reply reply;
    // Without an answer the reply keeps status 0 and a null body.
    if (!result) return reply;
    reply.status = result->status;
    reply.text = result->body;
    reply.headers = result->headers;
    // With exceptions turned off, text that is not JSON, such as the empty body of a 204, becomes
    // a discarded value; the raw text stays available beside it.
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
}

Reply ApiClient::get(const std::string& path, const httplib::Headers& extra) {
    return to_reply(client_->Get(path.c_str(), headers(extra)));
}

Reply ApiClient::post(const std::string& path, const nlohmann::json& body,
                      const httplib::Headers& extra) {
    return post_text(path, body.dump(), extra);
}

// Sends the body exactly as given but labelled as JSON, so a test can post empty or malformed
// text.
Reply ApiClient::post_text(const std::string& path, const std::string& body,
                           const httplib::Headers& extra) {
    return to_reply(client_->Post(path.c_str(), headers(extra), body, "application/json"));
}

Reply ApiClient::put(const std::string& path, const nlohmann::json& body,
                     const httplib::Headers& extra) {
    return to_reply(client_->Put(path.c_str(), headers(extra), body.dump(), "application/json"));
}

Reply ApiClient::del(const std::string& path, const httplib::Headers& extra) {
    return to_reply(client_->Delete(path.c_str(), headers(extra)));
}

Reply ApiClient::options(const std::string& path, const httplib::Headers& extra) {
    // Passes the headers on without the token, as a browser's preflight carries no credentials.
    return to_reply(client_->Options(path.c_str(), extra));
}

RawConnection::RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to the test service");
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
    // The kernel may accept only part of the bytes, so the rest is sent in further rounds.
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; the default
        // SIGPIPE would end the whole test program.
        const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

namespace {

// Waits for input until `deadline`; false when none came.
bool readable_by(int fd, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd entry{fd, POLLIN, 0};
    // The check for time left comes first because poll takes a negative timeout as waiting
    // forever.
    return left.count() > 0 && ::poll(&entry, 1, static_cast<int>(left.count())) > 0;
}

}  // namespace

RawConnection::Head RawConnection::read_head(std::chrono::milliseconds wait) {
    // One deadline covers the whole head, so bytes trickling in do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    Head head;
    while (head.text.find("\r\n\r\n") == std::string::npos && readable_by(fd_, deadline)) {
        // Reading single bytes stops exactly after the blank line and leaves the body in the
        // socket.
        char byte = 0;
        if (::recv(fd_, &byte, 1, 0) != 1) break;
        head.text += byte;
    }
    // In "HTTP/1.1 200 OK" the prefix fills positions 0 to 8 and the status digits 9 to 11;
    // anything shorter keeps status 0.
    if (head.text.rfind("HTTP/1.1 ", 0) == 0 && head.text.size() > 12) {
        head.status = std::stoi(head.text.substr(9, 3));
    }
    return head;
}

bool RawConnection::closed_within(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (readable_by(fd_, deadline)) {
        char skipped[4096];
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed.
        if (::recv(fd_, skipped, sizeof skipped, 0) <= 0) return true;
    }
    return false;
}

ServiceOptions fast_options(const std::filesystem::path& data_dir) {
    ServiceOptions options;
    options.data_dir = data_dir;
    options.auth.hash_cost = PasswordHasher::minimal();
    options.auth.throttle.base_delay = std::chrono::milliseconds(1);
    options.auth.throttle.max_delay = std::chrono::milliseconds(4);
    options.worker_threads = 4;
    return options;
}

TestService::TestService(const std::filesystem::path& data_dir)
    : TestService(fast_options(data_dir)) {}

TestService::TestService(ServiceOptions options) {
    // A repeated call answers 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
    service_ = std::make_unique<Service>(std::move(options));
    // Port 0 lets the system pick a free port, and bind answers the one it got.
    port_ = service_->bind(0);
    thread_ = std::thread([this] { service_->run(); });
    // The listening socket exists once bound; wait until requests are served.
    for (int i = 0; i < 200 && client().get("/api/health").status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TestService::~TestService() {
    // run() has to return before the thread can be joined, and the join must come before the
    // service object is destroyed, since the thread uses it.
    service_->stop();
    thread_.join();
}

ApiClient TestService::logged_in_client(const std::string& password) const {
    auto api = client();
    const auto reply = api.post("/api/auth/login", {{"username", "admin"}, {"password", password}});
    if (reply.status != 200) throw std::runtime_error("login failed: " + reply.text);
    api.set_token(reply.body.at("token").get<std::string>());
    return api;
}

void ApiTest::SetUp() {
    dir_ = std::make_unique<TempDir>();
    service_ = std::make_unique<TestService>(dir_->path());
    api_ = std::make_unique<ApiClient>(service_->logged_in_client());
}

void ApiTest::TearDown() {
    // Client first, then service, then folder, so the service has stopped before its data files
    // are removed.
    api_.reset();
    service_.reset();
    dir_.reset();
}

std::int64_t ApiTest::create_project(const std::string& name) {
    const auto reply =
        api_->post("/api/projects", {{"name", name}, {"description", ""}, {"color", "#6366f1"}});
    // EXPECT records a failure but lets the helper go on; the lookup of the id below then throws
    // if the answer has none.
    EXPECT_EQ(reply.status, 201) << reply.text;
    return reply.body.at("id").get<std::int64_t>();
}

std::vector<std::string> sorted_names(const nlohmann::json& tasks) {
    std::vector<std::string> out;
    for (const auto& task : tasks) out.push_back(task.at("name"));
    std::sort(out.begin(), out.end());
    return out;
}

std::int64_t ApiTest::create_task(std::int64_t project_id, nlohmann::json fields) {
    nlohmann::json body = {{"name", "任务"},
                           {"start_date", "2024-05-01"},
                           {"end_date", "2024-05-03"},
                           {"project_id", project_id}};
    // Given fields replace defaults of the same name and add the others, so {"name": "A"} changes
    // the name and keeps the dates.
    body.update(fields);
    const auto reply = api_->post("/api/tasks", body);
    EXPECT_EQ(reply.status, 201) << reply.text;
    // Answers 0 after a refused request, so the caller's test goes on with the failure already
    // recorded.
    return reply.status == 201 ? reply.body.at("id").get<std::int64_t>() : 0;
}

std::int64_t ApiTest::create_resource(std::int64_t project_id, const std::string& name) {
    const auto reply =
        api_->post("/api/resources", {{"name", name}, {"role", ""}, {"project_id", project_id}});
    EXPECT_EQ(reply.status, 201) << reply.text;
    return reply.body.at("id").get<std::int64_t>();
}

nlohmann::json ApiTest::list_tasks(std::int64_t project_id) {
    const auto reply = api_->get("/api/tasks?project_id=" + std::to_string(project_id));
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.body;
}

}  // namespace gantt::test
