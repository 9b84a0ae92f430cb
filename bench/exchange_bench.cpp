// Spreadsheet export and import through the running service, and the memory a
// hostile upload can make it take. Budgets: export of 10,000 tasks <= 300 ms,
// import of a 10,000-row workbook <= 500 ms (one transaction); hostile files
// <= about 100 MB above the idle size.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "ArchiveBuilder.h"
#include "Service.h"
#include "XlsxTaskWriter.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Shared by the workbook, the export and the import, so the reported counters match the data.
constexpr int kTasks = 10'000;

// The service on a free port of 127.0.0.1, with a logged-in client.
class RunningService {
public:
    // Returns only once the service has answered and the login has given a token, so no benchmark
    // measures the start-up. The process id in the folder's name keeps runs at the same time
    // apart.
    RunningService()
        : dir_(fs::temp_directory_path() / ("lumora-bench-" + std::to_string(::getpid()))) {
        // sodium_init returns 1 when the library is already set up, so only a negative result is a
        // failure.
        if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
        fs::create_directories(dir_);
        gantt::ServiceOptions options;
        options.data_dir = dir_;
        options.worker_threads = 4;
        service_ = std::make_unique<gantt::Service>(options);
        // Binding comes before the thread starts, because the client below needs the port number
        // that bind returns.
        port_ = service_->bind(0);
        // run() gets its own thread so that the constructor can go on and talk to the service;
        // stop() in the destructor is what lets join() return.
        thread_ = std::thread([this] { service_->run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        // Without this, small writes could be held back to be sent together, and that wait would
        // show up in the measured times.
        client_->set_tcp_nodelay(true);
        client_->set_read_timeout(120);
        // Sleeps at most 400 times 5 ms, about 2 s, besides the time of the requests. If the
        // service never answers, the login below fails and throws.
        for (int i = 0; i < 400 && !client_->Get("/api/health"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto login = client_->Post(
            "/api/auth/login", json{{"username", "admin"}, {"password", "tulip586"}}.dump(),
            "application/json");
        if (!login || login->status != 200) throw std::runtime_error("login failed");
        client_->set_bearer_token_auth(json::parse(login->body).at("token").get<std::string>());
    }
    // The order matters: the client's connection goes first, then the service is stopped and its
    // thread joined, and only then is the object that thread uses destroyed. The data folder goes
    // last, when nothing has it open any more.
    ~RunningService() {
        client_.reset();
        service_->stop();
        thread_.join();
        service_.reset();
        fs::remove_all(dir_);
    }

    httplib::Client& client() { return *client_; }

    std::int64_t create_project() {
        const auto reply =
            client_->Post("/api/projects",
                          json{{"name", "基准"}, {"description", ""}, {"color", "#6366f1"}}.dump(),
                          "application/json");
        return json::parse(reply->body).at("id").get<std::int64_t>();
    }

    httplib::Result upload(std::int64_t project, const std::string& bytes) {
        return client_->Post("/api/import/tasks?project_id=" + std::to_string(project),
                             httplib::MultipartFormDataItems{{"file", bytes, "tasks.xlsx", ""}});
    }

private:
    fs::path dir_;
    std::unique_ptr<gantt::Service> service_;
    std::thread thread_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

// Built at the first call and kept until the program ends, so the export and import benchmarks
// share one service and one login. Both call it before their timed loop.
RunningService& service() {
    static RunningService instance;
    return instance;
}

// User and system time of the whole process, in milliseconds: 1 s and 250,000 µs give 1250. The
// service runs inside this process, so its threads are counted with the client's.
double process_cpu_ms() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A realistic plan: chained tasks, people, notes, colours.
std::vector<gantt::exchange::ExchangeTask> plan(int count) {
    std::vector<gantt::exchange::ExchangeTask> tasks(count);
    for (int i = 0; i < count; ++i) {
        auto& t = tasks[i];
        // Keys start at 1, so at index i the value i is the key of the task just before.
        t.key = i + 1;
        t.name = "任务 " + std::to_string(i + 1) + "：接口联调与验收";
        // Starts fall on days 10 to 19 of January to September, ends on days 20 to 27 of October
        // to December, so every end is after its start. Index 13 gives 2024-05-13 and 2024-11-25.
        t.start_date = "2024-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
        t.end_date = "2024-1" + std::to_string(i % 3) + "-2" + std::to_string(i % 8);
        t.progress = i % 101;
        t.status = i % 3 ? "in_progress" : "not_started";
        t.assignee_name = "成员" + std::to_string(i % 20);
        t.is_milestone = i % 50 == 0;
        // The first task has no predecessor, the next ten have one, and the rest have two: index
        // 12, key 13, follows keys 12 and 2. Predecessors have lower keys, so the plan has no
        // cycle.
        if (i) t.predecessors = {i};
        if (i > 10) t.predecessors.push_back(i - 10);
        // The empty optional gives the conditional its type; every fourth task has a note, and the
        // others have none at all instead of an empty text.
        t.notes = i % 4 ? std::optional<std::string>() : "需要和客户确认范围";
        t.color = "#3b82f6";
    }
    return tasks;
}

// Written once at the first use; both HTTP benchmarks then send the same bytes.
const std::string& plan_workbook() {
    static const std::string bytes = gantt::exchange::XlsxTaskWriter().write(plan(kTasks));
    return bytes;
}

void BM_ExportTasks(benchmark::State& state) {
    auto& svc = service();
    // The library calls this function again for each repetition. The static keeps one filled
    // project for all of them, so the import runs once and outside the timed loop.
    static const std::int64_t project = [&] {
        const auto id = svc.create_project();
        svc.upload(id, plan_workbook());
        return id;
    }();
    // Read after the set-up above, so the CPU spent on filling the project is not charged to the
    // exports.
    const double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        const auto reply =
            svc.client().Get("/api/export/tasks?project_id=" + std::to_string(project));
        if (!reply || reply->status != 200) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(reply->body.data());
    }
    // CPU of every thread (server and client) per export: a figure the machine's load does not
    // inflate.
    state.counters["cpu_ms"] =
        (process_cpu_ms() - cpu_before) / static_cast<double>(state.iterations());
    state.counters["tasks"] = kTasks;
}
// Real time is used because much of the work happens on the service's threads, which the default
// CPU time of the benchmark's own thread would miss. Only the aggregates over the five repetitions
// are printed.
BENCHMARK(BM_ExportTasks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_ImportWorkbook(benchmark::State& state) {
    auto& svc = service();
    const std::string& bytes = plan_workbook();
    double cpu = 0;
    for (auto _ : state) {
        // Each iteration imports into a new, empty project, so no import meets the rows of an
        // earlier one. Creating it is kept out of the timing.
        state.PauseTiming();
        const auto project = svc.create_project();
        state.ResumeTiming();
        const double before = process_cpu_ms();
        const auto reply = svc.upload(project, bytes);
        // Added up around the upload alone: PauseTiming stops the library's clock, but not the
        // process's CPU count.
        cpu += process_cpu_ms() - before;
        if (!reply || reply->status != 200) state.SkipWithError("import failed");
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["rows"] = kTasks;
    state.counters["workbook_kb"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_ImportWorkbook)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The export's spreadsheet writing alone, without storage and HTTP.
void BM_WriteWorkbookOnly(benchmark::State& state) {
    // Built before the loop, so only the writer is timed.
    const auto tasks = plan(kTasks);
    for (auto _ : state) benchmark::DoNotOptimize(gantt::exchange::XlsxTaskWriter().write(tasks));
}
BENCHMARK(BM_WriteWorkbookOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Value in kB of one line of the process's status; the field is given with its colon, as in
// "VmRSS:". Returns 0 if the process is gone or has no such line.
long status_kb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        // Skips the rest of the line, so that the next word read is a field name again.
        status.ignore(4096, '\n');
    }
    return 0;
}

// Binding to port 0 lets the kernel pick a port, and getsockname tells which. The socket is closed
// before returning, so that the service can bind the number itself.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The hostile uploads, each of the largest kind the service reads.
std::vector<std::pair<std::string, std::string>> hostile_files() {
    // Pairs of counter name and file content. The files are built in this process, so their own
    // size does not enter the memory measured in the service's process.
    std::vector<std::pair<std::string, std::string>> files;
    // 20 MB of one-letter CSV cells: the most cells an upload can carry.
    std::string csv = "任务名称,开始日期,结束日期\n";
    while (csv.size() < (20u << 20) - 64) csv += "a,a,a,a,a,a,a,a\n";
    // A row is 16 bytes and eight cells, so the text stays just below 20 MiB with about 10.5
    // million cells.
    files.emplace_back("csv_cells_mb", std::move(csv));
    // Workbooks whose sheet packs as small as the ratio cap allows: one just
    // under the tree budget (parsed, then refused for its header), one far over it.
    std::mt19937 rng(1);
    for (const int cells : {330'000, 1'400'000}) {
        // All cells sit in a single row. Random numbers keep the sheet from packing as tightly as
        // equal cells would, and the fixed seed makes the same files on every run.
        std::string sheet = "<worksheet><sheetData><row r=\"1\">";
        for (int i = 0; i < cells; ++i)
            sheet += "<c><v>" + std::to_string(rng() % 100000) + "</v></c>";
        sheet += "</row></sheetData></worksheet>";
        auto book = gantt::exchange::testing::ArchiveBuilder::workbook("");
        book.entries["xl/worksheets/sheet1.xml"] = std::move(sheet);
        files.emplace_back(cells < 1'000'000 ? "xlsx_tree_mb" : "xlsx_overbudget_mb", book.build());
    }
    auto bomb = gantt::exchange::testing::ArchiveBuilder::workbook("");
    // 500 MiB of one repeated character in place of the sheet.
    bomb.entries["xl/worksheets/sheet1.xml"] = std::string(500u << 20, '0');
    files.emplace_back("zip_bomb_mb", bomb.build());
    return files;
}

// Peak memory of the real service process above its idle size while it
// refuses one hostile upload; a fresh process for each file, so memory the
// allocator kept from one file does not count against the next.
double peak_above_idle_mb(const std::string& file) {
    // The path is the same for every file of a run; removing the folder at the end is what gives
    // the next process an empty one.
    const fs::path dir =
        fs::temp_directory_path() / ("lumora-bench-mem-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string port = std::to_string(free_port());
    const std::string data_dir = dir.string();
    // The array only points into port and data_dir, so both strings must live until the process
    // has been spawned. The null pointer ends the list.
    const char* argv[] = {GANTT_SIDECAR_PATH, "--port",         port.c_str(),
                          "--data-dir",       data_dir.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, GANTT_SIDECAR_PATH, nullptr, nullptr, const_cast<char* const*>(argv),
                    environ) != 0) {
        throw std::runtime_error("cannot start the service");
    }
    // Stays -1 unless the upload is refused with a 4xx, and the caller takes a negative value as a
    // failure. A failed login ends here too, since everything below depends on the token.
    double peak = -1;
    httplib::Client client("127.0.0.1", std::stoi(port));
    client.set_read_timeout(120);
    for (int i = 0; i < 1000 && !client.Get("/api/health"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto login =
        client.Post("/api/auth/login", json{{"username", "admin"}, {"password", "tulip586"}}.dump(),
                    "application/json");
    if (login && login->status == 200) {
        client.set_bearer_token_auth(json::parse(login->body).at("token").get<std::string>());
        const auto created = client.Post(
            "/api/projects", json{{"name", "P"}, {"description", ""}, {"color", "#6366f1"}}.dump(),
            "application/json");
        const auto project =
            std::to_string(json::parse(created->body).at("id").get<std::int64_t>());
        client.Get("/api/export/tasks?project_id=" + project);  // warm up
        // Read after one export, so that memory taken by ordinary requests counts as idle and not
        // as a cost of the upload.
        const long idle = status_kb(pid, "VmRSS:");
        // Start the peak afresh: logging in (password hashing) peaked higher than idle.
        std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
        // The temporary stream above has already closed, so the kernel has reset the peak before
        // the upload begins.
        const auto reply = client.Post("/api/import/tasks?project_id=" + project,
                                       httplib::MultipartFormDataItems{{"file", file, "f", ""}});
        if (reply && reply->status >= 400 && reply->status < 500) {
            // VmHWM is the highest resident size since the reset. With 40,960 kB idle and a peak
            // of 92,160 kB the result is 50 MB.
            peak = static_cast<double>(status_kb(pid, "VmHWM:") - idle) / 1024;
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Only after waitpid has returned is the process surely gone, so nothing writes to the folder
    // while it is removed.
    fs::remove_all(dir);
    return peak;
}

void BM_HostileUploadMemory(benchmark::State& state) {
    const auto files = hostile_files();
    for (auto _ : state) {
        // The counters show each file's own peak and the highest of them, which is the figure to
        // hold against the budget.
        double worst = 0;
        for (const auto& [name, bytes] : files) {
            const double peak = peak_above_idle_mb(bytes);
            if (peak < 0) state.SkipWithError("upload not refused with a 4xx");
            state.counters[name] = peak;
            worst = std::max(worst, peak);
        }
        state.counters["peak_above_idle_mb"] = worst;
    }
}
// One iteration is enough work: it starts, logs into and kills four service processes, one for
// each file.
BENCHMARK(BM_HostileUploadMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
