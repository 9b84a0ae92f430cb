// Service figures: the task list of a 10,000-task project, small JSON GETs on
// one keep-alive connection, moves that reschedule a 10,000-task project, a
// 10,000-task plan three levels deep beside the same plan flat, and process
// start to a 200 from /api/health.
// Prints medians and rates beside their budgets; never fails on them.
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "SeedProject.h"
#include "Service.h"
#include "routes/Rescheduling.h"
#include "routes/TaskListText.h"
#include "schedule/Day.h"
#include "storage/CalendarStore.h"
#include "storage/Database.h"
#include "storage/ProjectStore.h"
#include "storage/ResourceStore.h"
#include "storage/TaskStore.h"
#include "storage/Transaction.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;  // nothing measured: a request failed
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A keep-alive GET client that reads a reply as the interface's browser
// engine does: large reads straight into a body sized from Content-Length.
// cpp-httplib's client reads 4 KB per call, each after a poll, and grows the
// body as it goes, so for a 2.8 MB reply its figure also holds some 1,400
// system calls and several copies on the client's side.
class LargeReadClient {
public:
    explicit LargeReadClient(int port)
        : fd_(socket(AF_INET, SOCK_STREAM, 0)), host_("127.0.0.1:" + std::to_string(port)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect to the service");
        }
        const int yes = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    LargeReadClient(const LargeReadClient&) = delete;
    LargeReadClient& operator=(const LargeReadClient&) = delete;
    ~LargeReadClient() { close(fd_); }

    // The body of a 200 answer; nothing for any other answer or a broken connection.
    struct Body {
        std::unique_ptr<char[]> data;
        std::size_t size;
        std::string_view text() const { return {data.get(), size}; }
    };

    std::optional<Body> get(const std::string& path, const std::string& token) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host_ + "\r\n" +
                                    "Authorization: Bearer " + token + "\r\n\r\n";
        if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            return std::nullopt;
        }
        std::string head;  // status line and headers, perhaps with the start of the body
        std::size_t head_end;
        while ((head_end = head.find("\r\n\r\n")) == std::string::npos) {
            char buffer[65536];
            const auto n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        if (head.compare(0, 13, "HTTP/1.1 200 ") != 0) return std::nullopt;
        std::string fields = head.substr(0, head_end);
        for (auto& c : fields) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto field = fields.find("\r\ncontent-length:");
        if (field == std::string::npos) return std::nullopt;
        const auto length = std::stoull(fields.substr(field + 17));

        // Left uninitialised, as an engine's receive buffer is: it is about to be overwritten.
        Body body{std::make_unique_for_overwrite<char[]>(length), length};
        std::size_t got = std::min<std::size_t>(head.size() - head_end - 4, length);
        std::memcpy(body.data.get(), head.data() + head_end + 4, got);
        while (got < length) {
            const auto n = recv(fd_, body.data.get() + got, length - got, 0);
            if (n <= 0) return std::nullopt;
            got += static_cast<std::size_t>(n);
        }
        return body;
    }

private:
    int fd_;
    std::string host_;
};

// The service running in this process on a data folder, logged in as the
// preset account; stopped when it goes.
class InProcessService {
public:
    explicit InProcessService(const fs::path& data_dir) : service_(options_for(data_dir)) {
        port_ = service_.bind(0);
        server_ = std::thread([this] { service_.run(); });
        httplib::Client client("127.0.0.1", port_);
        for (int i = 0; i < 100 && !client.Get("/api/health"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto login = client.Post(
            "/api/auth/login", R"({"username":"admin","password":"tulip586"})", "application/json");
        token_ = nlohmann::json::parse(login->body).at("token").get<std::string>();
    }
    InProcessService(const InProcessService&) = delete;
    InProcessService& operator=(const InProcessService&) = delete;
    ~InProcessService() {
        service_.stop();
        server_.join();
    }

    int port() const { return port_; }
    const std::string& token() const { return token_; }
    httplib::Headers auth() const { return {{"Authorization", "Bearer " + token_}}; }

private:
    static gantt::ServiceOptions options_for(const fs::path& data_dir) {
        gantt::ServiceOptions options;
        options.data_dir = data_dir;
        return options;
    }

    gantt::Service service_;
    int port_ = 0;
    std::thread server_;
    std::string token_;
};

void bench_task_list_and_keep_alive() {
    const fs::path dir = fs::temp_directory_path() / ("gantt-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto project_id = gantt::bench::seed_project(dir, 10000);

    {
        // The list's own cost, without HTTP: the rows read and written as JSON text.
        gantt::Database db(dir / gantt::Service::kDatabaseFile);
        auto connection = db.acquire();
        std::vector<double> lists;
        for (int i = 0; i < 15; ++i) {
            const auto start = Clock::now();
            const auto text = gantt::task_list_text(*connection, project_id);
            lists.push_back(ms_since(start));
        }
        std::printf("  in process: read 10,000 tasks and write their JSON, median %.2f ms\n",
                    median(lists));
    }

    std::optional<InProcessService> service(std::in_place, dir);
    const int port = service->port();
    const std::string token = service->token();
    const httplib::Headers auth = service->auth();
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const std::string list_path = "/api/tasks?project_id=" + std::to_string(project_id);

    // The two clients take turns, so that both see the host in the same phases.
    LargeReadClient reader(port);
    std::vector<double> samples, library_samples;
    std::size_t bytes = 0;
    for (int i = 0; i < 60; ++i) {
        auto start = Clock::now();
        const auto reply = client.Get(list_path.c_str(), auth);
        const double library_elapsed = ms_since(start);
        start = Clock::now();
        const auto body = reader.get(list_path, token);
        const double elapsed = ms_since(start);
        if (!reply || reply->status != 200 || !body || body->text() != reply->body) {
            std::printf("task list request failed\n");
            break;
        }
        bytes = body->size;
        if (i >= 5) {  // the first few warm the caches
            samples.push_back(elapsed);
            library_samples.push_back(library_elapsed);
        }
    }
    std::printf(
        "GET /api/tasks, 10,000 tasks (%.1f MB): median %.2f ms (budget 15 ms, ratio %.2f)\n"
        "  the same read by cpp-httplib's client (4 KB reads): median %.2f ms\n",
        static_cast<double>(bytes) / 1e6, median(samples), median(samples) / 15.0,
        median(library_samples));

    for (const auto& [label, path, headers] :
         {std::tuple{"GET /api/health", std::string("/api/health"), httplib::Headers{}},
          std::tuple{"GET /api/resources (with login, 20 records)",
                     "/api/resources?project_id=" + std::to_string(project_id), auth}}) {
        std::vector<double> rates;
        for (int round = 0; round < 5; ++round) {
            constexpr int kRequests = 5000;
            const auto start = Clock::now();
            for (int i = 0; i < kRequests; ++i) {
                const auto reply = client.Get(path.c_str(), headers);
                if (!reply || reply->status != 200) {
                    std::printf("%s failed\n", label);
                    return;
                }
            }
            rates.push_back(kRequests / (ms_since(start) / 1000.0));
        }
        std::printf(
            "%s on one keep-alive connection: median %.0f req/s (budget >= 10000, ratio %.2f)\n",
            label, median(rates), median(rates) / 10000.0);
    }

    service.reset();
    fs::remove_all(dir);
}

// A project of `count` tasks in chains of `chain` tasks (each task after the
// one before, finish to start), Monday to Friday, scheduling automatically or
// not; answers the first task's id.
std::int64_t seed_chains(gantt::Connection& db, int count, int chain, bool automatic) {
    gantt::Transaction tx(db);
    gantt::Project project;
    project.name = "排程测试";
    project.color = "#6366f1";
    project.created_at = "2024-01-01T00:00:00Z";
    const auto project_id = gantt::ProjectStore(db).create(project).id;
    gantt::CalendarStore(db).save(project_id,
                                  {gantt::schedule::WorkingCalendar::kMondayToFriday, {}});
    gantt::ProjectStore(db).set_auto_schedule(project_id, automatic);
    gantt::TaskStore tasks(db);
    std::int64_t first = 0, previous = 0;
    for (int i = 0; i < count; ++i) {
        gantt::Task task;
        task.project_id = project_id;
        task.name = "任务 " + std::to_string(i);
        task.start_date = task.end_date = "2026-03-02";
        task.position = i;
        if (i % chain != 0) task.dependencies = {previous};
        previous = tasks.insert(task);
        if (i == 0) first = previous;
    }
    // Placed once, as switching scheduling on would.
    gantt::Rescheduling(db, project_id).run_all();
    tx.commit();
    return first;
}

// Whole requests that move the first task of a chain, so that the service
// reschedules everything after it and writes it in the same transaction,
// beside the same move in a project that does not schedule automatically.
void bench_rescheduling() {
    const fs::path dir =
        fs::temp_directory_path() / ("gantt-bench-schedule-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::int64_t all = 0, hundred = 0, plain = 0;
    {
        gantt::Database db(dir / gantt::Service::kDatabaseFile);
        auto connection = db.acquire();
        all = seed_chains(*connection, 10000, 10000, true);
        hundred = seed_chains(*connection, 10000, 100, true);
        plain = seed_chains(*connection, 10000, 10000, false);
    }
    std::optional<InProcessService> service(std::in_place, dir);
    const httplib::Headers auth = service->auth();
    httplib::Client client("127.0.0.1", service->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(60);

    // Back and forth by a working day, so that every move moves the chain.
    const auto moves = [&](std::int64_t id, std::size_t& moved) {
        std::vector<double> samples;
        const std::string path = "/api/tasks/" + std::to_string(id);
        for (int i = 0; i < 13; ++i) {
            const char* day = i % 2 ? "2026-03-02" : "2026-03-03";
            const std::string body =
                std::string(R"({"start_date":")") + day + R"(","end_date":")" + day + "\"}";
            const auto start = Clock::now();
            const auto reply = client.Put(path, auth, body, "application/json");
            const double elapsed = ms_since(start);
            if (!reply || reply->status != 200) {
                std::printf("moving task %lld failed\n", static_cast<long long>(id));
                return 0.0;
            }
            const auto answer = nlohmann::json::parse(reply->body);
            moved = answer.contains("rescheduled") ? answer.at("rescheduled").size() : 0;
            if (i >= 3) samples.push_back(elapsed);
        }
        return median(samples);
    };
    std::size_t moved_all = 0, moved_hundred = 0, moved_plain = 0;
    const double plain_ms = moves(plain, moved_plain);
    const double all_ms = moves(all, moved_all);
    const double hundred_ms = moves(hundred, moved_hundred);
    std::printf(
        "PUT moving the first of a 10,000-task chain, automatic scheduling (%zu others moved): "
        "median %.1f ms (budget 300 ms, ratio %.2f)\n"
        "PUT moving the first of a 100-task chain in a 10,000-task project (%zu moved): "
        "median %.1f ms (budget 30 ms, ratio %.2f)\n"
        "  the same move without automatic scheduling (reference, same run): median %.1f ms; "
        "ratios %.1f and %.1f\n",
        moved_all, all_ms, all_ms / 300.0, moved_hundred, hundred_ms, hundred_ms / 30.0, plain_ms,
        all_ms / plain_ms, hundred_ms / plain_ms);
    service.reset();
    fs::remove_all(dir);
}

// The same 10,000 tasks as a plan three levels deep (10 phases of 10 work
// packages of 98 leaves each) or flat; Monday to Friday, scheduling
// automatically or not. The last leaf of the first package ends last, so
// that moving it changes the roll-ups up to the top. Answers that leaf's id
// and the two packages it moves between.
struct TreePlan {
    std::int64_t project = 0, leaf = 0, first_package = 0, last_package = 0;
};

TreePlan seed_tree(gantt::Connection& db, bool tree, bool automatic) {
    constexpr int kPhases = 10, kPackages = 10, kLeaves = 98;
    gantt::Transaction tx(db);
    gantt::Project project;
    project.name = tree ? "三级计划" : "同一计划（平铺）";
    project.color = "#6366f1";
    project.created_at = "2024-01-01T00:00:00Z";
    TreePlan out;
    out.project = gantt::ProjectStore(db).create(project).id;
    gantt::CalendarStore(db).save(out.project,
                                  {gantt::schedule::WorkingCalendar::kMondayToFriday, {}});
    gantt::ProjectStore(db).set_auto_schedule(out.project, automatic);
    gantt::TaskStore tasks(db);
    int flat_position = 0;
    const auto add = [&](const std::string& name, std::optional<std::int64_t> parent, int position,
                         int day, int days) {
        gantt::Task task;
        task.project_id = out.project;
        task.name = name;
        const auto first = gantt::schedule::parse_day("2026-03-02").value() + day;
        task.start_date = gantt::schedule::format_day(first);
        task.end_date = gantt::schedule::format_day(first + days);
        task.progress = day % 101;
        task.parent_id = tree ? parent : std::nullopt;
        task.position = tree ? position : flat_position;
        ++flat_position;
        return tasks.insert(task);
    };
    std::int64_t previous = 0;
    for (int p = 0; p < kPhases; ++p) {
        const auto phase = add("阶段 " + std::to_string(p + 1), std::nullopt, p, p * 30, 30);
        for (int k = 0; k < kPackages; ++k) {
            const auto package = add("工作包 " + std::to_string(k + 1), phase, k, p * 30, 10);
            if (p == 0 && k == 0) out.first_package = package;
            out.last_package = package;
            for (int l = 0; l < kLeaves; ++l) {
                const bool last = p == 0 && k == 0 && l == kLeaves - 1;
                const auto leaf = add("任务 " + std::to_string(l + 1), package, l,
                                      p * 30 + (l % 20), last ? 900 : 3);
                if (last) out.leaf = leaf;
                // Chains of links within each package, as a real plan has.
                if (l % 4 != 0) tasks.set_dependencies(leaf, {previous}, {});
                previous = leaf;
            }
        }
    }
    // Summaries rolled up (and the plan placed), as any change leaves them.
    gantt::Rescheduling(db, out.project).run_all();
    tx.commit();
    return out;
}

// A move that changes the roll-ups of two branches up to the top: the leaf
// that ends last goes back and forth between the first and the last package.
// And the whole tree listed beside the same plan flat.
void bench_tree() {
    const fs::path dir =
        fs::temp_directory_path() / ("gantt-bench-tree-" + std::to_string(getpid()));
    fs::create_directories(dir);
    TreePlan tree, automatic, flat;
    {
        gantt::Database db(dir / gantt::Service::kDatabaseFile);
        auto connection = db.acquire();
        tree = seed_tree(*connection, true, false);
        automatic = seed_tree(*connection, true, true);
        flat = seed_tree(*connection, false, false);
    }
    std::optional<InProcessService> service(std::in_place, dir);
    const httplib::Headers auth = service->auth();
    httplib::Client client("127.0.0.1", service->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(60);

    const auto moves = [&](const TreePlan& plan, std::size_t& changed) {
        std::vector<double> samples;
        const std::string path = "/api/tasks/" + std::to_string(plan.leaf) + "/move";
        for (int i = 0; i < 13; ++i) {
            const auto parent = i % 2 ? plan.first_package : plan.last_package;
            const std::string body =
                R"({"parent_id":)" + std::to_string(parent) + R"(,"position":0})";
            const auto start = Clock::now();
            const auto reply = client.Post(path, auth, body, "application/json");
            const double elapsed = ms_since(start);
            if (!reply || reply->status != 200) {
                std::printf("moving task %lld failed\n", static_cast<long long>(plan.leaf));
                return 0.0;
            }
            const auto answer = nlohmann::json::parse(reply->body);
            changed = answer.contains("changed") ? answer.at("changed").size() : 0;
            if (i >= 3) samples.push_back(elapsed);
        }
        return median(samples);
    };
    std::size_t changed = 0, changed_automatic = 0;
    const double move_ms = moves(tree, changed);
    const double automatic_ms = moves(automatic, changed_automatic);
    std::printf(
        "POST move of a leaf between branches of a 10,000-task plan three levels deep "
        "(%zu others changed): median %.1f ms (budget 30 ms, ratio %.2f)\n"
        "  the same with automatic scheduling (%zu others changed): median %.1f ms "
        "(budget 30 ms, ratio %.2f)\n",
        changed, move_ms, move_ms / 30.0, changed_automatic, automatic_ms, automatic_ms / 30.0);

    // The two plans take turns, so that both see the host in the same phases.
    LargeReadClient reader(service->port());
    std::vector<double> tree_samples, flat_samples;
    for (int i = 0; i < 40; ++i) {
        for (const auto& [plan, samples] :
             {std::pair{&tree, &tree_samples}, std::pair{&flat, &flat_samples}}) {
            const auto start = Clock::now();
            const auto body = reader.get("/api/tasks?project_id=" + std::to_string(plan->project),
                                         service->token());
            const double elapsed = ms_since(start);
            if (!body) {
                std::printf("task list request failed\n");
                return;
            }
            if (i >= 5) samples->push_back(elapsed);
        }
    }
    std::printf(
        "GET /api/tasks of that plan: median %.2f ms; the same plan flat (reference, same "
        "run): median %.2f ms; ratio %.2f\n",
        median(tree_samples), median(flat_samples), median(tree_samples) / median(flat_samples));
    service.reset();
    fs::remove_all(dir);
}

int free_port() {
    const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(socket_fd);
    return ntohs(address.sin_port);
}

// Start the real executable and poll until /api/health answers 200.
double time_to_ready(const fs::path& data_dir) {
    const int port = free_port();
    const std::string program = GANTT_SIDECAR_PATH;
    const std::string port_text = std::to_string(port), dir_text = data_dir.string();
    const char* argv[] = {program.c_str(), "--port",         port_text.c_str(),
                          "--data-dir",    dir_text.c_str(), "--no-heartbeat-exit",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = Clock::now();
    posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    double elapsed = -1;
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 200000);
    while (ms_since(start) < 15000) {
        const auto reply = client.Get("/api/health");
        if (reply && reply->status == 200) {
            elapsed = ms_since(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return elapsed;
}

void bench_startup() {
    const fs::path dir =
        fs::temp_directory_path() / ("gantt-bench-start-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const double first = time_to_ready(dir);  // creates the database and the preset account
    std::vector<double> samples;
    for (int i = 0; i < 11; ++i) samples.push_back(time_to_ready(dir));
    std::printf(
        "process start to 200 from /api/health: median %.1f ms (budget 100 ms, ratio %.2f); "
        "very first start with a new data folder %.1f ms\n",
        median(samples), median(samples) / 100.0, first);
    fs::remove_all(dir);
}

}  // namespace

int main() {
    if (sodium_init() < 0) return 1;
    if (getenv("ONLY_TREE")) {
        bench_tree();
        return 0;
    }
    if (!getenv("ONLY_SCHEDULE")) bench_task_list_and_keep_alive();
    bench_rescheduling();
    bench_tree();
    bench_startup();
    return 0;
}
