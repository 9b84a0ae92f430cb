/*
 * Checks starting, waiting for, watching and stopping the sidecar with real processes, sockets and
 * signals. Shell scripts stand in for the service and record their folder and arguments, which the
 * tests read back from a file. Readiness is tested against a local HTTP server and a socket that
 * never answers, with bounds on the time taken. The state tests hold a child in a SidecarState and
 * follow it through status, exit, stop and cleanup.
 */
#include "app/supervisor.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "temp_dir.h"

namespace lumora::shell {
namespace {

using namespace std::chrono_literals;

// A fake service that writes its working folder and arguments, one per line, to `out`
// in the folder above the sidecar folder, then keeps running.
constexpr char kRecordingService[] =
    "{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"$(dirname \"$(pwd)\")/out.tmp\"\n"
    "mv \"$(dirname \"$(pwd)\")/out.tmp\" \"$(dirname \"$(pwd)\")/out\"\n"
    "exec sleep 300";

// Waits about 2.5 s at most by its own count (500 × 5 ms). kRecordingService puts its file in
// place by a rename, so that record is complete as soon as it exists. If the file never comes, the
// stream fails to open and the result is empty.
std::vector<std::string> await_record(const std::filesystem::path& file) {
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(5ms);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// On an error the text is recorded as a failure first; std::get then throws and ends the test, as
// there is no child to return.
platform::ChildProcess expect_child(std::variant<platform::ChildProcess, std::string> started) {
    if (auto* error = std::get_if<std::string>(&started)) ADD_FAILURE() << *error;
    return std::move(std::get<platform::ChildProcess>(started));
}

class StartSidecarTest : public testing::Test {
protected:
    void TearDown() override {
        if (child_) {
            // The recording script ends in a long sleep, so the whole tree is killed and then
            // waited for.
            child_->kill_tree();
            child_->wait_for(5s);
        }
    }
    test::TempDir dir_;
    std::filesystem::path sidecar_ = dir_.path() / "sidecar";
    std::optional<platform::ChildProcess> child_;
};

TEST_F(StartSidecarTest, PackagedServiceGetsTheFixedCommandLine) {
    test::write_script(sidecar_ / "gantt-sidecar", kRecordingService);
    test::write_script(sidecar_ / "dist" / "gantt-sidecar", "exit 1");
    // The space in the data folder shows that each argument is passed whole: split, it would fill
    // two lines of the record.
    child_ = expect_child(start_sidecar(sidecar_.string(), 8010, "/data dir/com.lumora.gantt"));
    EXPECT_EQ(await_record(dir_.path() / "out"),
              (std::vector<std::string>{sidecar_.string(), "--port", "8010", "--data-dir",
                                        "/data dir/com.lumora.gantt", "--no-heartbeat-exit"}));
}

TEST_F(StartSidecarTest, ServiceInDistStillRunsInTheSidecarFolder) {
    test::write_script(sidecar_ / "dist" / "gantt-sidecar", kRecordingService);
    // The record is written one level above the service's working folder. Started in dist, it
    // would land inside the sidecar folder and await_record would return nothing.
    child_ = expect_child(start_sidecar(sidecar_.string(), 8010, "/d"));
    const auto record = await_record(dir_.path() / "out");
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record.front(), sidecar_.string());
}

TEST_F(StartSidecarTest, AFolderNamedLikeTheServiceFailsWithoutTryingPython) {
    std::filesystem::create_directories(sidecar_ / "gantt-sidecar");
    // The fake leaves python3.ran beside itself if it is run at all, even as a probe, so a missing
    // marker shows that Python was not tried.
    test::write_script(dir_.path() / "bin" / "python3", "touch \"$0.ran\"; exit 0");
    test::ScopedPath path((dir_.path() / "bin").string());
    const auto started = start_sidecar(sidecar_.string(), 8010, "/d");
    ASSERT_TRUE(std::holds_alternative<std::string>(started));
    EXPECT_TRUE(std::get<std::string>(started).starts_with("启动失败: "));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "bin" / "python3.ran"));
}

TEST_F(StartSidecarTest, DevelopmentLayoutRunsMainPyUnderTheChosenInterpreter) {
    std::filesystem::create_directories(sidecar_);
    // Answers the probe for 3.11, then behaves like a service when given the script.
    test::write_script(dir_.path() / "bin" / "py",
                       "[ \"$2\" = --version ] && exit 0\n"
                       "echo \"$1\" > ../interp\nshift\n" +
                           std::string(kRecordingService));
    // The script itself needs dirname, mv and sleep, hence the system folders after the private
    // one, whose py is found first.
    test::ScopedPath path((dir_.path() / "bin").string() + ":/usr/bin:/bin");
    child_ = expect_child(start_sidecar(sidecar_.string(), 8010, "/d"));
    // The probe passes --version second and exits at once. In the real run the script saves -3.11
    // to ../interp and shifts it away, so the recorded arguments begin with main.py. interp is
    // written before out appears, so it can be read now.
    EXPECT_EQ(await_record(dir_.path() / "out"),
              (std::vector<std::string>{sidecar_.string(), sidecar_.string() + "/main.py", "--port",
                                        "8010", "--data-dir", "/d", "--no-heartbeat-exit"}));
    std::ifstream interp(dir_.path() / "interp");
    std::string first;
    std::getline(interp, first);
    EXPECT_EQ(first, "-3.11");
}

TEST_F(StartSidecarTest, NoServiceAndNoPython) {
    std::filesystem::create_directories(dir_.path() / "empty");
    test::ScopedPath path((dir_.path() / "empty").string());
    const auto started = start_sidecar(sidecar_.string(), 8010, "/d");
    EXPECT_EQ(std::get<std::string>(started), "未找到 Python");
}

// A loopback health endpoint on a port the system picks.
class HealthServer {
public:
    explicit HealthServer(int status) {
        server_.Get("/api/health", [status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content("{}", "application/json");
        });
        // Binding before the thread starts makes the port known here; the wait below lets stop()
        // meet a server that is already running.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~HealthServer() {
        server_.stop();
        thread_.join();
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(WaitForSidecar, ReadyOnTheFirst200) {
    HealthServer server(200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(wait_for_sidecar(server.port(), 15));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(WaitForSidecar, AnyOtherStatusKeepsPollingUntilTheDeadline) {
    // 204 is a success status too, yet only 200 counts as ready.
    HealthServer server(204);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait_for_sidecar(server.port(), 1));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 2s);
}

TEST(WaitForSidecar, AServiceThatNeverAnswersCannotHoldItPastTheDeadline) {
    // Accepts connections (the backlog does) but never reads or answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks one, which getsockname reads back.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 16), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);

    const auto start = std::chrono::steady_clock::now();
    // Connecting succeeds, so a request would hang on reading; it has to be cut off at the
    // deadline for the call to return within 3 s.
    EXPECT_FALSE(wait_for_sidecar(ntohs(addr.sin_port), 2));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 3s);
    ::close(fd);
}

TEST(WaitForSidecar, PollsQuicklyAtFirstAndNeverSlowerThanHalfASecond) {
    // The first 20 attempts use 5 ms; after that the delay doubles, reaching 5 × 2^6 = 320 ms at
    // attempt 26. Attempt 27 would be 640 ms and is capped at 500.
    EXPECT_EQ(poll_delay(1), 5ms);
    EXPECT_EQ(poll_delay(20), 5ms);
    EXPECT_EQ(poll_delay(21), 10ms);
    EXPECT_EQ(poll_delay(22), 20ms);
    EXPECT_EQ(poll_delay(26), 320ms);
    EXPECT_EQ(poll_delay(27), 500ms);
    EXPECT_EQ(poll_delay(100), 500ms);
}

// Something else answers on the port: only the service's own answer counts.
TEST(WaitForOwnSidecar, AnAnswerFromAnotherProgramIsNotReadiness) {
    HealthServer stranger(200);
    auto exits = expect_child(platform::ChildProcess::start({"/bin/sh", {"-c", "exit 1"}, {}}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_for_own_sidecar(exits, stranger.port(), 15), Readiness::Exited);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ASSERT_TRUE(exits.exit_status().has_value());
    EXPECT_EQ(describe(*exits.exit_status()), "退出码 1");

    // This child lives but opens no port, so the stranger's 200 still does not count and the time
    // runs out.
    auto silent = expect_child(platform::ChildProcess::start({"/bin/sleep", {"300"}, {}}));
    EXPECT_EQ(wait_for_own_sidecar(silent, stranger.port(), 1), Readiness::TimedOut);
    silent.kill();
    silent.wait_for(5s);
}

class SidecarStateTest : public testing::Test {
protected:
    void adopt(std::vector<std::string> args) {
        state_.child = expect_child([&] {
            auto started = platform::ChildProcess::start({"/bin/sh", std::move(args), {}});
            return started;
        }());
    }
    SidecarState state_;
};

TEST_F(SidecarStateTest, StatusFollowsTheChild) {
    EXPECT_EQ(to_json(get_sidecar_status(state_)).dump(),
              R"({"running":false,"port":8010,"version":"3.0.0"})");
    adopt({"-c", "exec sleep 300"});
    EXPECT_TRUE(get_sidecar_status(state_).running);

    EXPECT_EQ(stop_sidecar(state_), "已停止");
    EXPECT_FALSE(state_.child.has_value());
    EXPECT_FALSE(get_sidecar_status(state_).running);
    EXPECT_EQ(stop_sidecar(state_), "已停止");  // nothing left to stop
}

TEST_F(SidecarStateTest, AServiceThatExitsAtOnceIsNotRunningButStaysHeld) {
    adopt({"-c", "exit 1"});
    for (int i = 0; i < 500 && get_sidecar_status(state_).running; ++i)
        std::this_thread::sleep_for(5ms);
    const auto status = get_sidecar_status(state_);
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.port, 8010);
    EXPECT_TRUE(state_.child.has_value());

    // The child is already dead, so cleanup must return quickly, dropping the handle that the
    // status checks left in place.
    const auto start = std::chrono::steady_clock::now();
    close_cleanup(state_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(state_.child.has_value());
}

TEST_F(SidecarStateTest, AServiceKilledLaterIsNoticedAndReaped) {
    adopt({"-c", "exec sleep 300"});
    const int pid = state_.child->pid();
    watch_sidecar(state_);
    EXPECT_TRUE(get_sidecar_status(state_).running);

    ::kill(pid, SIGKILL);
    for (int i = 0; i < 500 && !state_.child->exit_status(); ++i) {
        // No main loop runs in the test, so pending events of GLib's default context are
        // dispatched by hand, without blocking, until the exit is noticed.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(state_.child->exit_status().has_value());
    EXPECT_EQ(describe(*state_.child->exit_status()), "信号 9");
    EXPECT_FALSE(get_sidecar_status(state_).running);
    // A killed process keeps its /proc entry until its parent collects it, so a missing entry
    // shows that this was done.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));  // reaped
    close_cleanup(state_);
}

TEST_F(SidecarStateTest, CloseCleanupEndsTheWholeTree) {
    test::TempDir dir;
    const auto pid_file = (dir.path() / "grandchild").string();
    // The shell writes the pid of its background sleep and then waits, so killing the shell alone
    // would leave the sleep running.
    adopt({"-c", "sleep 300 & echo $! > " + pid_file + "; wait"});
    const auto lines = await_record(pid_file);
    ASSERT_EQ(lines.size(), 1u);
    const int grandchild = std::stoi(lines[0]);

    close_cleanup(state_);
    EXPECT_FALSE(state_.child.has_value());
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
        std::string text;
        // The orphan may stay a zombie until its new parent collects it, so state Z in stat counts
        // as gone, as does a missing file.
        gone = !std::getline(stat, text) || text.find(") Z") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace lumora::shell
