/*
 * Runs the built service executable as a child process and checks what shows from outside: exit
 * codes, messages, the port, the log, and data that outlives the process. Most tests start it
 * through a helper that waits for the start line, learns the port from it and hands out logged-in
 * clients; tests of failing starts and of help launch the process directly. The persistence tests
 * stop one process, start a second on the same data folder and compare what it returns. Each test
 * uses its own temporary folders, so none depends on data left by another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "ChildProcess.h"
#include "TestService.h"

namespace gantt::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string kProgram = GANTT_SIDECAR_PATH;

// The real executable on a free port of its choosing.
class Sidecar {
public:
    // Returns once the service has printed its start line, so requests can follow at once; without
    // a line in 20 seconds it throws with the process's error output. --no-heartbeat-exit ties the
    // service to this test program, so it ends if the program dies.
    explicit Sidecar(const std::filesystem::path& data_dir, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--port", "0", "--data-dir", data_dir.string(),
                                              "--no-heartbeat-exit"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ChildProcess>(kProgram, arguments);
        const auto line = process_->read_line(20s);
        if (!line) throw std::runtime_error("no start line: " + process_->error_output());
        // The port is the number after the last colon, so earlier colons do no harm: a line ending
        // in ":5123" gives 5123. Without a colon rfind gives npos, npos + 1 wraps to 0, and the
        // whole line is parsed.
        port_ = std::stoi(line->substr(line->rfind(':') + 1));
    }

    int port() const { return port_; }
    ChildProcess& process() { return *process_; }
    // The default is the password that works when neither the option nor the folder's file sets
    // one. Each call opens a new session, and a refused login throws, which the password test
    // relies on.
    ApiClient login(const std::string& password = "tulip586") const {
        ApiClient api(port_);
        const auto reply =
            api.post("/api/auth/login", {{"username", "admin"}, {"password", password}});
        if (reply.status != 200) throw std::runtime_error("login failed: " + reply.text);
        api.set_token(reply.body.at("token"));
        return api;
    }

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineErrorTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineErrorTest, ExitsWithCode2AndAMessage) {
    TempDir dir;
    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments) {
        // The cases are built when the tests are registered, before the temporary folder exists,
        // so "DIR" stands in for its path until the test runs.
        arguments.push_back(argument == "DIR" ? dir.path().string() : argument);
    }
    ChildProcess process(kProgram, arguments);
    EXPECT_EQ(process.wait(20s), 2);
    EXPECT_NE(process.error_output(), "");
    // Bad arguments must be rejected before the database is created. This tells something for the
    // cases that pass DIR; the others never name the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gantt.db"));
}

// 70000 lies above 65535, the highest TCP port. The last argument makes each case's name part of
// the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineErrorTest,
    ::testing::Values(CommandLineCase{"NoDataDir", {"--port", "0"}},
                      CommandLineCase{"DataDirWithoutValue", {"--data-dir"}},
                      CommandLineCase{"PortNotANumber", {"--port", "abc", "--data-dir", "DIR"}},
                      CommandLineCase{"PortOutOfRange", {"--port", "70000", "--data-dir", "DIR"}},
                      CommandLineCase{"UnknownOption", {"--data-dir", "DIR", "--verbose"}},
                      CommandLineCase{"StrayArgument", {"--data-dir", "DIR", "extra"}},
                      CommandLineCase{"EmptyPassword",
                                      {"--data-dir", "DIR", "--admin-password", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, HelpNamesTheOptions) {
    ChildProcess process(kProgram, {"--help"});
    std::string help;
    while (auto line = process.read_line(10s)) help += *line + "\n";
    EXPECT_EQ(process.wait(10s), 0);
    for (const char* option :
         {"--port", "--data-dir", "--no-heartbeat-exit", "--allow-origin", "--admin-password"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(CommandLine, ATakenPortIsReportedAndEndsTheProcess) {
    TempDir first_dir, second_dir;
    Sidecar first(first_dir.path());
    // The second process gets a folder of its own, so the port is all the two compete for.
    ChildProcess second(kProgram, {"--port", std::to_string(first.port()), "--data-dir",
                                   second_dir.path().string()});
    const auto code = second.wait(20s);
    // Stops here if the process is still running after the wait, because reading an empty optional
    // below would be undefined.
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_NE(second.error_output().find(std::to_string(first.port())), std::string::npos);
    EXPECT_EQ(ApiClient(first.port()).get("/api/health").status, 200);
}

// Gone, or a zombie that only waits for its new parent to reap it.
bool has_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The line reads "pid (name) state ...", and the name may itself hold spaces or brackets. The
    // last ')' therefore ends it, and the state letter stands two characters further: in "812 (a)
    // b) Z 1" that is Z.
    const auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

TEST(CommandLine, WithNoHeartbeatExitTheServiceEndsWithTheProgramThatStartedIt) {
    // The shell leaves $2 unquoted on purpose: when it is empty it vanishes, whereas a quoted
    // empty string would reach the service as an argument.
    for (const bool tied : {true, false}) {
        TempDir dir;
        // A parent that starts the service, names it, and ends once the service listens.
        ChildProcess parent("/bin/sh",
                            {"-c",
                             "\"$0\" --port 0 --data-dir \"$1\" $2 > \"$1/out\" 2>&1 & echo $!; "
                             "until grep -q listening \"$1/out\" 2>/dev/null; do sleep 0.01; done",
                             kProgram, dir.path().string(), tied ? "--no-heartbeat-exit" : ""});
        // The service writes to a file, so the shell's own output holds just the process id that
        // "echo $!" prints.
        const auto line = parent.read_line(20s);
        ASSERT_TRUE(line.has_value());
        const int service = std::stoi(*line);
        // The shell exits after finding "listening" in that file, so the service is known to be up
        // when its parent goes.
        EXPECT_EQ(parent.wait(20s), 0);

        bool ended = false;
        // A tied service gets up to 500 * 10 ms = 5 s to end, and the loop stops as soon as it
        // has. A stand-alone one is watched for 60 * 10 ms = 0.6 s to see that it stays.
        for (int i = 0; i < (tied ? 500 : 60) && !(ended = has_ended(service)); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(ended, tied) << (tied ? "--no-heartbeat-exit" : "stand-alone");
        ::kill(service, SIGKILL);
    }
}

TEST(InitialPassword, ComesFromTheOptionOrTheDataFolderFile) {
    TempDir from_file, from_option;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // service starts. Its line break must not count as part of the password.
    std::ofstream(from_file.path() / "initial-password") << "file-secret-1\n";
    {
        Sidecar sidecar(from_file.path());
        EXPECT_NO_THROW(sidecar.login("file-secret-1"));
        // The file's password replaces the default; it does not add a second one.
        EXPECT_THROW(sidecar.login("tulip586"), std::runtime_error);
    }
    Sidecar sidecar(from_option.path(), {"--admin-password", "option-secret-2"});
    EXPECT_NO_THROW(sidecar.login("option-secret-2"));
    // The log names neither the password nor the token.
    const auto token = sidecar.login("option-secret-2").token();
    std::ifstream log(from_option.path() / "sidecar.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // An empty or absent log would pass the two searches below without proving anything.
    EXPECT_NE(text, "");
    EXPECT_EQ(text.find("option-secret-2"), std::string::npos);
    EXPECT_EQ(text.find(token), std::string::npos);
}

TEST(Persistence, DataAndSessionsSurviveARestart) {
    TempDir dir;
    std::string token;
    json tasks_before;
    std::int64_t project = 0;
    {
        Sidecar sidecar(dir.path());
        auto api = sidecar.login();
        token = api.token();
        project = api.post("/api/projects", {{"name", "持久"}}).body.at("id");
        api.post("/api/tasks", {{"name", "甲"},
                                {"start_date", "2024-01-01"},
                                {"end_date", "2024-01-02"},
                                {"project_id", project}});
        tasks_before = api.get("/api/tasks?project_id=" + std::to_string(project)).body;
        sidecar.process().signal(SIGTERM);
        // Waiting for the exit makes sure the first process has let go of the folder before the
        // second opens it. SIGTERM must end it with code 0.
        EXPECT_EQ(sidecar.process().wait(20s), 0);
    }
    Sidecar sidecar(dir.path());
    // The old token is used without a new login, so the request succeeds only if the session was
    // stored on disk.
    ApiClient api(sidecar.port(), token);
    EXPECT_EQ(api.get("/api/tasks?project_id=" + std::to_string(project)).body, tasks_before);
    // Two empty lists would also have compared equal, so the count shows that the task was really
    // there.
    EXPECT_EQ(tasks_before.size(), 1u);
}

TEST(Persistence, KillDashNineLosesNoAcknowledgedWrite) {
    TempDir dir;
    std::int64_t project = 0;
    std::string token;
    std::set<std::int64_t> acknowledged;
    {
        Sidecar sidecar(dir.path());
        auto setup = sidecar.login();
        token = setup.token();
        project = setup.post("/api/projects", {{"name", "断电"}}).body.at("id");

        // The mutex guards the set of acknowledged ids, shared by both writers and the waiting
        // loop; the stop flag is atomic and needs no lock.
        std::mutex mutex;
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 2; ++w) {
            writers.emplace_back([&, w] {
                ApiClient api(sidecar.port(), token);
                for (int i = 0; !stop; ++i) {
                    const auto reply =
                        api.post("/api/tasks",
                                 {{"name", "写入 " + std::to_string(w) + "-" + std::to_string(i)},
                                  {"start_date", "2024-01-01"},
                                  {"end_date", "2024-01-02"},
                                  {"project_id", project}});
                    // Once the service is killed, requests no longer answer 201 and the writer
                    // ends. An id is recorded after its 201 arrives, so a write whose reply was
                    // lost is not counted as promised.
                    if (reply.status != 201) break;
                    std::lock_guard lock(mutex);
                    acknowledged.insert(reply.body.at("id").get<std::int64_t>());
                }
            });
        }
        // Waits for 40 acknowledged writes, but at most 400 * 5 ms = 2 s. The lock is released on
        // each round and before the kill, so the writers keep going.
        for (int i = 0; i < 400; ++i) {
            std::this_thread::sleep_for(5ms);
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 40) break;
        }
        // The kill comes before the stop flag, so that it lands while the writers are still
        // sending.
        sidecar.process().signal(SIGKILL);
        stop = true;
        for (auto& writer : writers) writer.join();
        // A process ended by a signal is reported as 128 plus the signal number, here 128 + 9 =
        // 137.
        EXPECT_EQ(sidecar.process().wait(20s), 128 + SIGKILL);
    }
    // The threads are joined, so the set is read without the lock. The low minimum allows for slow
    // machines yet keeps the check below from passing on almost nothing.
    ASSERT_GE(acknowledged.size(), 5u);
    Sidecar sidecar(dir.path());
    ApiClient api(sidecar.port(), token);
    const auto tasks = api.get("/api/tasks?project_id=" + std::to_string(project));
    ASSERT_EQ(tasks.status, 200);
    std::set<std::int64_t> stored;
    for (const auto& task : tasks.body) stored.insert(task.at("id").get<std::int64_t>());
    // Checked in one direction: a task may be stored although the kill cut off its reply.
    for (const auto id : acknowledged) EXPECT_TRUE(stored.count(id)) << "lost task " << id;
    // Each stored task came with its change set, and no change set outlived
    // its change: the two are written in one transaction.
    std::multiset<std::string> created, journaled;
    // The expected labels come from the stored tasks, not the acknowledged ids, because an
    // unacknowledged task that was stored needs its change set too. Multisets make the comparison
    // independent of order but not of repeats.
    for (const auto& task : tasks.body)
        created.insert("新建 " + task.at("name").get<std::string>());
    const auto history =
        api.get("/api/projects/" + std::to_string(project) + "/history?limit=1000");
    for (const auto& change : history.body.at("changes")) journaled.insert(change.at("label"));
    EXPECT_EQ(journaled, created);
    EXPECT_EQ(api.get("/api/health").status, 200);
}

}  // namespace
}  // namespace gantt::test
