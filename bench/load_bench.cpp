// The service under hostile and heavy local clients, run as the real
// executable on loopback: resident memory after refused and valid large
// uploads, 50 paced keep-alive clients, /api/health beside 64 slow
// connections, and password guesses checked out of 32 sent at once.
// Prints its figures beside their budgets and never fails on them; bounded in
// requests and time (about two minutes), it ends by itself.
//
//   load_bench [path to gantt-sidecar]   (default: this build's)
//
// Given an older build's executable, it measures that one in the same way.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SeedProject.h"

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that the service
// inherits the environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Uses the steady clock, so a change of the system's time cannot distort a figure.
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy because it has to sort. The position is rounded to the nearest rank: for 20 values
// and p = 0.5 it is 0.5 * 19 + 0.5 = 10, the eleventh smallest. An empty list gives -1, which the
// printed lines show as it is.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Port 0 makes the kernel choose; the number comes back in network byte order, hence ntohs.
// Closing the socket frees the port for the service.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The status is filled in only after the whole body has arrived, so an answer cut off halfway also
// counts as no answer.
struct Reply {
    int status = 0;  // 0: no answer
    std::string body;
};

// One keep-alive connection that writes requests and reads answers in large
// pieces, so that fifty of them cost the host little beside the service.
// A connection the service has closed is opened again for the next request.
class Connection {
public:
    // Opens nothing yet; request() connects when it is first needed, while callers that send raw
    // bytes must call open() or have made a request before.
    explicit Connection(int port) : port_(port) {}
    // A copy would close the same descriptor a second time, perhaps after the number had gone to
    // another socket.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { drop(); }

    // Closes any earlier connection first, so it can be called at any time. If connect fails, the
    // descriptor stays set; the next send on it fails, and request() then drops it and opens a new
    // one.
    bool open() {
        drop();
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const int yes = 1;
        // upload() sends one request in several pieces; without this option a small last piece
        // could wait for the acknowledgement of the one before.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        return connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // May be called repeatedly: -1 marks that there is no socket.
    void drop() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }

    // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns
    // a connection closed by the other side into a failed call; otherwise SIGPIPE would end the
    // whole bench.
    bool send_all(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // The answer to a request already sent, waiting at most `wait` for each piece.
    Reply read_reply(std::chrono::milliseconds wait, bool keep_body = true) {
        Reply reply;
        std::string head;
        std::size_t head_end;
        char buffer[65536];
        // The blank line may be split between two pieces, so the whole text is searched again
        // after each one. Whatever follows it is already the start of the body.
        while ((head_end = head.find("\r\n\r\n")) == std::string::npos) {
            const auto n = receive(buffer, sizeof buffer, wait);
            // Dropping the connection here keeps a late answer from being read as the answer to
            // the next request.
            if (n <= 0) return drop(), reply;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        // Header names may come in any case, so they are searched in a lowercase copy; the body is
        // taken from the untouched text.
        std::string fields = head.substr(0, head_end);
        for (auto& c : fields) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The line break in the pattern ties the match to the start of a header line. The pattern
        // is 17 characters long, so the number is read from there on; without the header the body
        // counts as empty.
        const auto field = fields.find("\r\ncontent-length:");
        const std::size_t length =
            field == std::string::npos ? 0 : std::stoull(fields.substr(field + 17));
        // Body bytes that came along with the headers: 200 bytes read with the blank line at 150
        // leave 200 - 150 - 4 = 46.
        std::size_t got = head.size() - head_end - 4;
        if (keep_body) reply.body.assign(head, head_end + 4, std::string::npos);
        while (got < length) {
            // Asks for no more than what is still missing, so the read stops at the end of this
            // answer.
            const auto n = receive(buffer, std::min(sizeof buffer, length - got), wait);
            if (n <= 0) return drop(), reply;
            // With keep_body false the bytes are still read, which the next request on this
            // connection needs, but not stored. This spares the client's memory and time with
            // large lists.
            if (keep_body) reply.body.append(buffer, static_cast<std::size_t>(n));
            got += static_cast<std::size_t>(n);
        }
        // In "HTTP/1.1 200" the three digits start at position 9.
        reply.status = std::stoi(head.substr(9, 3));
        // The answer is complete and stays valid; only the next request has to connect again.
        if (fields.find("\r\nconnection: close") != std::string::npos) drop();
        return reply;
    }

    Reply request(const std::string& method, const std::string& path, const std::string& token,
                  const std::string& body = {}, bool keep_body = true) {
        std::string text =
            method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
        if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
        // A POST without a body still states a length of 0, as the backup request in bench_memory
        // does.
        if (!body.empty() || method != "GET") {
            text +=
                "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
        }
        text += "\r\n" + body;
        // A kept-alive connection the service closed meanwhile is opened once more, as browsers do.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // A connection that cannot be opened ends the call with status 0, without a second
            // try.
            if (fd_ < 0 && !open()) return {};
            if (send_all(text)) {
                auto reply = read_reply(10s, keep_body);
                if (reply.status != 0) return reply;
            }
            // This is also reached when an answer fails to come in time, so the service may
            // receive the same request twice. Callers that must count each request exactly, like
            // bench_parallel_guesses, send it themselves.
            drop();
        }
        return {};
    }

private:
    // Returns the bytes read, 0 when the other side has closed, and -1 on an error or when nothing
    // came within the wait. The wait applies to each call, so a long answer may take longer in
    // total.
    ssize_t receive(char* into, std::size_t size, std::chrono::milliseconds wait) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(wait.count())) <= 0) return -1;
        return recv(fd_, into, size, 0);
    }

    int port_;
    int fd_ = -1;
};

// The service's executable on a fresh data folder holding a 10,000-task project.
class Sidecar {
public:
    // Starts the program and waits until /api/health answers 200. The folder must already hold the
    // database, because the service opens it from here on.
    Sidecar(const std::string& program, const fs::path& dir) : port_(free_port()) {
        const std::string port = std::to_string(port_), data_dir = dir.string();
        const char* argv[] = {program.c_str(), "--port",         port.c_str(),
                              "--data-dir",    data_dir.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The service's standard output is discarded, so it cannot mix with the figures; its error
        // output still appears.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        Connection probe(port_);
        // At most 500 pauses of 20 ms, about 10 s. The constructor does not report a failed start;
        // the caller notices it when login() returns an empty string.
        for (int i = 0; i < 500 && probe.request("GET", "/api/health", "").status != 200; ++i) {
            std::this_thread::sleep_for(20ms);
        }
    }
    // Killed without a shutdown, then waited for, so that no process is left behind and the folder
    // can be removed after this.
    ~Sidecar() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

    double rss_mb() const { return status_kb("VmRSS:") / 1024.0; }
    double peak_mb() const { return status_kb("VmHWM:") / 1024.0; }
    // Writing 5 sets the kernel's peak, VmHWM, back to the current resident size. peak_mb() then
    // covers only what follows.
    void reset_peak() const {
        std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5";
    }

    // Returns an empty string when the login fails, and main ends the run on that.
    std::string login() const {
        Connection connection(port_);
        const auto reply = connection.request("POST", "/api/auth/login", "",
                                              R"({"username":"admin","password":"tulip586"})");
        return reply.status == 200 ? json::parse(reply.body).at("token").get<std::string>() : "";
    }

private:
    // The field must be given with its colon. stol skips the blanks and stops before the unit, so
    // "VmHWM:   51200 kB" gives 51200, or 50 MB. -1 means the line was not found.
    long status_kb(const std::string& field) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
        }
        return -1;
    }

    int port_;
    pid_t pid_ = 0;
};

// A multipart upload of `file` to the import, sent in full on a connection of
// its own (a service that answers early may close before the end: that is
// fine), answered by its status.
int upload(int port, const std::string& file, const std::string& extra_headers,
           const std::string& query = {}) {
    // In the body, each delimiter is the boundary with two hyphens in front, and the last one has
    // two more behind it.
    const std::string boundary = "----lumora-bench";
    const std::string opening = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"file\"; "
                                "filename=\"tasks.json\"\r\nContent-Type: application/json\r\n\r\n";
    const std::string closing = "\r\n--" + boundary + "--\r\n";
    // The stated length is the sum of the three parts sent below, so a change to one of them must
    // go through the same strings. Every line in extra_headers has to bring its own line break,
    // because the blank line follows directly.
    const std::string head =
        "POST /api/import/tasks" + query + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
        "\r\nContent-Length: " + std::to_string(opening.size() + file.size() + closing.size()) +
        "\r\n" + extra_headers + "\r\n";
    Connection connection(port);
    if (!connection.open()) return 0;
    // The chain stops at the first piece that cannot be sent, and its result is ignored on
    // purpose: the answer may already be waiting, so it is read in either case.
    connection.send_all(head) && connection.send_all(opening) && connection.send_all(file) &&
        connection.send_all(closing);
    return connection.read_reply(60s).status;
}

// Resident memory at idle, after 100 refused 20 MB uploads (one at a time and
// 16 at once), after refused imports with a login, and around a valid import.
void bench_memory(Sidecar& sidecar, const std::string& token, std::int64_t project_id) {
    // This connection may be closed by the service during the long upload phases; request() then
    // opens it again.
    Connection api(sidecar.port());
    const std::string list = "/api/tasks?project_id=" + std::to_string(project_id);
    api.request("GET", list, token, {}, false);  // warm up
    std::this_thread::sleep_for(1s);
    // The base for all later figures, taken after one list read and a second of rest, so that the
    // memory of ordinary requests is included.
    const double idle = sidecar.rss_mb();
    std::printf("memory: idle %.1f MB resident\n", idle);

    // Lives in the bench's own process and is reused for every upload, so it does not affect the
    // service's figures.
    const std::string junk(20 * 1000 * 1000, 'x');
    // Two readings 3 s apart show whether the memory is given back after the work has ended. Both
    // are compared with the idle figure taken at the start, so growth over the phases adds up.
    const auto settle = [&](const char* what) {
        const double right_after = sidecar.rss_mb();
        std::this_thread::sleep_for(3s);
        const double later = sidecar.rss_mb();
        std::printf(
            "  %s: %.1f MB right after, %.1f MB 3 s later (%+.1f MB above idle; budget +50)\n",
            what, right_after, later, later - idle);
    };
    const std::string foreign = "Origin: https://evil.example\r\n";
    std::vector<int> statuses;
    for (int i = 0; i < 100; ++i) statuses.push_back(upload(sidecar.port(), junk, foreign));
    std::printf("  100 uploads of 20 MB, foreign origin, no login: %ld answered 403\n",
                std::count(statuses.begin(), statuses.end(), 403));
    settle("after them");

    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 16; ++t) {
        // Sender t takes uploads t, t + 16, t + 32 and so on: senders 0 to 3 send seven each and
        // the other twelve six, 100 in all.
        senders.emplace_back([&, t] {
            for (int i = t; i < 100; i += 16)
                refused += upload(sidecar.port(), junk, foreign) == 403;
        });
    }
    // All senders must have ended before the count is printed, and they use local variables of
    // this function.
    for (auto& sender : senders) sender.join();
    std::printf("  100 more, 16 at a time: %d answered 403\n", refused.load());
    settle("after them");

    const std::string auth = "Authorization: Bearer " + token + "\r\n";
    const std::string query = "?project_id=" + std::to_string(project_id);
    statuses.clear();
    for (int i = 0; i < 20; ++i) statuses.push_back(upload(sidecar.port(), junk, auth, query));
    std::printf("  20 imports of a 20 MB file that is no task file, logged in: %ld answered 400\n",
                std::count(statuses.begin(), statuses.end(), 400));
    settle("after them");

    // A valid backup of about 19 MB: the project's backup, its tasks repeated under new ids.
    auto backup = json::parse(api.request("POST", "/api/backup" + query, token).body);
    // A copy of its own, because the backup's task list is replaced further down.
    const json tasks = backup.at("tasks");
    const auto one_copy = tasks.dump().size();
    // Rounded down, so that the file does not outgrow its target: if one copy takes 2.5 MB, 7.6
    // becomes 7 copies.
    const int copies = static_cast<int>(19'000'000 / one_copy);
    json all = json::array();
    for (int copy = 0; copy < copies; ++copy) {
        // Keeps the ids of the copies apart as long as the original ids are below ten million:
        // task 15 becomes 20,000,015 where copy is 2.
        const std::int64_t offset = copy * 10'000'000LL;
        for (json task : tasks) {
            task["id"] = task["id"].get<std::int64_t>() + offset;
            // Dependencies move by the same offset as the ids, so each copy's links stay within
            // that copy.
            for (auto& id : task["dependencies"]) id = id.get<std::int64_t>() + offset;
            all.push_back(std::move(task));
        }
    }
    backup["tasks"] = std::move(all);
    const std::string file = backup.dump();
    // The file goes into a new project, so that the import does not meet the tasks it was made
    // from.
    const auto created = api.request("POST", "/api/projects", token,
                                     R"({"name":"导入","description":"","color":"#6366f1"})");
    const auto target = json::parse(created.body).at("id").get<std::int64_t>();
    // The base is read and the peak reset right before the upload, after the backup request, whose
    // memory would otherwise be counted with the import.
    const double before = sidecar.rss_mb();
    sidecar.reset_peak();
    const auto start = Clock::now();
    const int status = upload(sidecar.port(), file, auth, "?project_id=" + std::to_string(target));
    // The ratio divides by MiB, to match the memory figures, while the printed file size is in
    // units of a million bytes.
    std::printf(
        "  valid import of a %.1f MB backup (%zu tasks): %d in %.0f ms, peak %.1f MB above the "
        "%.1f MB before it (%.1fx the file; budget 4x)\n",
        static_cast<double>(file.size()) / 1e6, tasks.size() * static_cast<std::size_t>(copies),
        status, ms_since(start), sidecar.peak_mb() - before, before,
        (sidecar.peak_mb() - before) / (static_cast<double>(file.size()) / 1048576.0));
    settle("after it");
}

// Fifty keep-alive clients, each sending a request every 0.2 to 1 s for 30 s:
// 80 % reads of the 10,000-task list, 20 % writes of a task's progress.
void bench_paced_clients(int port, const std::string& token, std::int64_t project_id,
                         const std::vector<std::int64_t>& task_ids) {
    // The same read alone first: the reference for the figures under load.
    {
        Connection alone(port);
        const std::string list = "/api/tasks?project_id=" + std::to_string(project_id);
        std::vector<double> samples;
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            // Only answers with status 200 give a sample; the body is thrown away, so the client's
            // own work stays small.
            if (alone.request("GET", list, token, {}, false).status == 200) {
                samples.push_back(ms_since(start));
            }
        }
        std::printf("task list read by one client alone: p50 %.1f ms\n", percentile(samples, 0.5));
    }
    constexpr int kClients = 50;
    const auto end = Clock::now() + 30s;
    std::mutex mutex;
    std::vector<double> reads, writes;
    // Each client changes only its own element and the vector never grows, so no lock is needed
    // here.
    std::vector<int> answers(kClients, 0);
    std::atomic<int> server_errors{0}, unanswered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // A fixed seed for each client repeats the same choices from run to run, while the
            // clients differ from each other.
            std::mt19937 random(static_cast<unsigned>(c) * 7919u + 1);
            std::uniform_int_distribution<int> pause(200, 1000), percent(0, 99), progress(0, 100);
            // The list of ids must not be empty, or the upper bound would wrap round to a huge
            // number.
            std::uniform_int_distribution<std::size_t> pick(0, task_ids.size() - 1);
            Connection connection(port);
            const std::string list = "/api/tasks?project_id=" + std::to_string(project_id);
            std::vector<double> my_reads, my_writes;
            // Stops a second early, the length of the longest pause, so that the last request
            // starts at about the end and not well after it.
            while (Clock::now() + 1s < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
                const bool read = percent(random) < 80;
                const auto start = Clock::now();
                // The time includes reconnecting and sending again if the service had closed the
                // connection, as a real client would feel it.
                const Reply reply =
                    read ? connection.request("GET", list, token, {}, false)
                         : connection.request(
                               "PUT", "/api/tasks/" + std::to_string(task_ids[pick(random)]), token,
                               json{{"progress", progress(random)}}.dump());
                const double elapsed = ms_since(start);
                // Unanswered requests are counted apart and left out of the times, so the
                // percentiles must be read together with their number.
                if (reply.status == 0) {
                    ++unanswered;
                    continue;
                }
                // Any status counts as an answer, errors included, and its time enters the figures
                // too.
                ++answers[static_cast<std::size_t>(c)];
                if (reply.status >= 500) ++server_errors;
                (read ? my_reads : my_writes).push_back(elapsed);
            }
            // Results are merged once at the end, so the clients do not wait for each other while
            // they are measured.
            std::lock_guard lock(mutex);
            reads.insert(reads.end(), my_reads.begin(), my_reads.end());
            writes.insert(writes.end(), my_writes.begin(), my_writes.end());
        });
    }
    for (auto& client : clients) client.join();
    // Sorted so that the first, middle and last elements are the minimum, median and maximum.
    std::sort(answers.begin(), answers.end());
    std::printf(
        "50 paced keep-alive clients for 30 s: %ld clients without an answer, %ld with fewer than "
        "10; answers per client min %d, median %d, max %d; %d 5xx, %d requests unanswered\n"
        "  task list read: %zu, p50 %.1f ms, p99 %.1f ms (budget p99 < 200 ms, ratio %.2f); "
        "writes: %zu, p50 %.1f ms, p99 %.1f ms\n",
        std::count(answers.begin(), answers.end(), 0),
        std::count_if(answers.begin(), answers.end(), [](int n) { return n < 10; }),
        answers.front(), answers[answers.size() / 2], answers.back(), server_errors.load(),
        unanswered.load(), reads.size(), percentile(reads, 0.5), percentile(reads, 0.99),
        percentile(reads, 0.99) / 200.0, writes.size(), percentile(writes, 0.5),
        percentile(writes, 0.99));
}

// 64 connections trickling header bytes while a new client asks for
// /api/health every 100 ms for 6 s, each probe waiting at most 3 s.
void bench_slow_connections(int port) {
    // Held by pointer because a Connection can be neither copied nor moved.
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<Connection>(port));
        if (slow.back()->open()) {
            // The request stops inside a header value, without the blank line that would end the
            // headers, so the service has to keep waiting for more.
            slow.back()->send_all("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1:" +
                                  std::to_string(port) + "\r\nX-Slow: ");
        }
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            // One byte to each connection every half second keeps them active but unfinished.
            // Failed sends are ignored, so a connection the service has closed simply drops out.
            for (auto& connection : slow) connection->send_all("x");
            std::this_thread::sleep_for(500ms);
        }
    });
    std::vector<double> latencies;
    int failed = 0;
    const auto end = Clock::now() + 6s;
    while (Clock::now() < end) {
        // A new connection for each probe, so that the time covers connecting as well as the
        // answer.
        Connection probe(port);
        const auto start = Clock::now();
        const std::string request =
            "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        if (probe.open() && probe.send_all(request) && probe.read_reply(3s).status == 200) {
            latencies.push_back(ms_since(start));
        } else {
            // Failed probes have no time, so they are missing from p50 and max and appear only in
            // this count.
            ++failed;
        }
        std::this_thread::sleep_for(100ms);
    }
    // The thread uses the list of connections, so it must have ended before that list is
    // destroyed; it sees the flag after at most one pause.
    done = true;
    trickle.join();
    std::printf(
        "/api/health beside 64 slow connections: %zu answered, %d not within 3 s; p50 %.1f ms, "
        "max %.1f ms (budget 100 ms, ratio %.2f)\n",
        latencies.size(), failed, percentile(latencies, 0.5), percentile(latencies, 1.0),
        percentile(latencies, 1.0) / 100.0);
}

// 32 wrong passwords for one account sent at once, each on its own connection.
void bench_parallel_guesses(int port) {
    constexpr int kGuesses = 32;
    std::atomic<int> ready{0}, checked{0}, refused{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuesses; ++i) {
        guessers.emplace_back([&, i] {
            Connection connection(port);
            // Opens the connection beforehand, so that only the guess itself remains to be sent
            // when all are ready.
            connection.request("GET", "/api/health", "");
            // Counted whether or not the health request succeeded, so the wait below ends once all
            // 32 threads have come this far.
            ++ready;
            while (ready < kGuesses) std::this_thread::yield();
            // Sent once, without the retry a closed connection would get: each guess counts.
            const std::string body =
                json{{"username", "admin"}, {"password", "guess" + std::to_string(i)}}.dump();
            const std::string request =
                "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                "\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
            const auto reply = connection.send_all(request) ? connection.read_reply(60s) : Reply{};
            // A 400 is taken as a password that was checked and found wrong, a 429 as one turned
            // away. Any other status falls into the printed number of unanswered guesses.
            if (reply.status == 400) ++checked;
            if (reply.status == 429) ++refused;
        });
    }
    for (auto& guesser : guessers) guesser.join();
    std::printf(
        "32 parallel wrong passwords: %d checked, %d refused with 429, %d unanswered (budget: "
        "at most 10 checked)\n",
        checked.load(), refused.load(), kGuesses - checked.load() - refused.load());
}

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures appear as they are measured
    const std::string program = argc > 1 ? argv[1] : GANTT_SIDECAR_PATH;
    const fs::path dir =
        fs::temp_directory_path() / ("gantt-load-bench-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left, so that the seeded
    // project is the only one added.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Written before the service starts, which finds the finished project in its database.
    const auto project_id = gantt::bench::seed_project(dir, 10000);
    std::vector<std::int64_t> task_ids;
    {
        // The ids are needed for the progress writes of the paced clients. The braces close the
        // database before the service opens the same file.
        gantt::Database db(dir / gantt::Service::kDatabaseFile);
        auto connection = db.acquire();
        for (const auto& task : gantt::TaskStore(*connection).list(project_id)) {
            task_ids.push_back(task.id);
        }
    }
    std::printf("service: %s\n", program.c_str());
    {
        // The braces end the service before the folder is removed below.
        Sidecar sidecar(program, dir);
        const std::string token = sidecar.login();
        if (token.empty()) {
            std::printf("login failed\n");
            return 1;
        }
        // Memory comes first, because its idle figure needs a process that has done little so far.
        // The wrong passwords come last, after all the parts that work with the same account's
        // token.
        bench_memory(sidecar, token, project_id);
        bench_paced_clients(sidecar.port(), token, project_id, task_ids);
        bench_slow_connections(sidecar.port());
        bench_parallel_guesses(sidecar.port());
    }
    fs::remove_all(dir);
    return 0;
}
