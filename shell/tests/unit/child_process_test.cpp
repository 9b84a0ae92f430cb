/*
 * Runs real processes to check starting, waiting, killing a whole tree and tying a child to its
 * parent's life. Children report back through files in a temporary folder or through a pipe, and
 * is_gone() reads /proc to see whether an id is still running. Since processes end in their own
 * time, the tests poll with a limit instead of expecting a result at once.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "temp_dir.h"

namespace lumora::platform {
namespace {

using namespace std::chrono_literals;

// Gone, or a zombie nobody has reaped yet.
bool is_gone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // No readable stat entry means the process no longer exists.
    if (!std::getline(stat, text)) return true;
    // The command name stands in parentheses and may itself contain ")", so the last one is
    // searched for. The state letter follows two characters on: in "12 (sh) Z" the bracket is at 6
    // and the Z at 8.
    const auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

ChildProcess start_ok(const ProcessSpec& spec) {
    auto started = ChildProcess::start(spec);
    // Records the reason first; the std::get below then throws and ends the test.
    if (auto* error = std::get_if<std::string>(&started)) ADD_FAILURE() << *error;
    return std::move(std::get<ChildProcess>(started));
}

TEST(ChildProcess, ReportsWhyItCouldNotStart) {
    test::TempDir dir;
    const auto missing = ChildProcess::start({(dir.path() / "absent").string(), {}, std::nullopt});
    EXPECT_EQ(std::get<std::string>(missing), "No such file or directory");

    std::filesystem::create_directories(dir.path() / "folder");
    const auto folder = ChildProcess::start({(dir.path() / "folder").string(), {}, std::nullopt});
    // Executing a directory is refused with EACCES, hence this text.
    EXPECT_EQ(std::get<std::string>(folder), "Permission denied");

    // Only the failure is checked here, not its wording.
    const auto bad_cwd = ChildProcess::start({"/bin/true", {}, dir.path() / "absent"});
    EXPECT_TRUE(std::holds_alternative<std::string>(bad_cwd));
}

TEST(ChildProcess, SeesAChildThatExitsAtOnce) {
    auto child = start_ok({"/bin/sh", {"-c", "exit 3"}, std::nullopt});
    EXPECT_TRUE(child.wait_for(5s));
    EXPECT_TRUE(child.has_exited());
    child.kill_tree();  // a reaped id is never signalled
}

TEST(ChildProcess, RunsInTheGivenFolderWithTheGivenArguments) {
    test::TempDir dir;
    // After -c and its script, sh takes the next argument as $0 and the one after as $1. "a b"
    // must arrive as one argument, space included.
    auto child =
        start_ok({"/bin/sh", {"-c", "pwd > out; echo \"$0|$1\" >> out", "a b", "c"}, dir.path()});
    ASSERT_TRUE(child.wait_for(5s));
    std::ifstream out(dir.path() / "out");
    std::string cwd, args;
    std::getline(out, cwd);
    std::getline(out, args);
    EXPECT_EQ(cwd, dir.path().string());
    EXPECT_EQ(args, "a b|c");
}

TEST(ChildProcess, KillTreeEndsGrandchildrenToo) {
    test::TempDir dir;
    // A child that starts a chain of descendants and writes their ids down.
    auto child = start_ok({"/bin/sh",
                           {"-c",
                            "sleep 300 & echo $! > pids; "
                            "sh -c 'sleep 300 & echo $! >> pids; wait' & echo $! >> pids; "
                            "wait"},
                           dir.path()});
    std::vector<int> pids;
    // Waits up to 400 × 5 ms = 2 s for three ids: the first sleep, the inner shell and that
    // shell's own sleep. The file is read afresh each round, as it may still be growing.
    for (int i = 0; i < 400 && pids.size() < 3; ++i) {
        std::this_thread::sleep_for(5ms);
        pids.clear();
        std::ifstream in(dir.path() / "pids");
        for (int pid; in >> pid;) pids.push_back(pid);
    }
    ASSERT_EQ(pids.size(), 3u);
    EXPECT_GE(descendants_of(child.pid()).size(), 3u);

    child.kill_tree();
    EXPECT_TRUE(child.wait_for(5s));
    // wait_for() covers only the direct child. The others may take a moment to die, so they get up
    // to 200 × 10 ms = 2 s.
    for (int i = 0; i < 200; ++i) {
        bool all_gone = true;
        for (int pid : pids) all_gone = all_gone && is_gone(pid);
        if (all_gone) break;
        std::this_thread::sleep_for(10ms);
    }
    for (int pid : pids) EXPECT_TRUE(is_gone(pid)) << pid;
}

// Two rounds, tied and untied. The parent is killed with SIGKILL, which leaves it no chance to
// clean up, so a tied child has to end without the parent's help.
TEST(ChildProcess, OnlyAChildTiedToItsParentEndsWhenTheParentIsKilled) {
    for (const bool tied : {true, false}) {
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        // A parent of our own that starts the child, says its id, and waits to be killed.
        const pid_t parent = ::fork();
        ASSERT_GE(parent, 0);
        if (parent == 0) {
            auto started = ChildProcess::start({"/bin/sleep", {"300"}, std::nullopt, tied});
            // -1 stands for a failed start and is caught by the ASSERT_GT in the test process.
            const int pid = std::holds_alternative<ChildProcess>(started)
                                ? std::get<ChildProcess>(started).pid()
                                : -1;
            (void)!::write(channel[1], &pid, sizeof pid);
            // The forked copy must never leave this branch, or it would carry on running the tests
            // itself.
            for (;;) ::pause();
        }
        ::close(channel[1]);
        int child = -1;
        // Blocks until the id arrives. With this side's write end already closed, a parent that
        // dies early gives a short read instead of a hang.
        ASSERT_EQ(::read(channel[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
        ::close(channel[0]);
        ASSERT_GT(child, 0);

        ::kill(parent, SIGKILL);
        ::waitpid(parent, nullptr, 0);
        bool gone = false;
        // Ends early once the child is gone; the untied round uses the full 2 s to show that the
        // child lives on.
        for (int i = 0; i < 200 && !(gone = is_gone(child)); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(gone, tied) << (tied ? "tied" : "untied");
        ::kill(child, SIGKILL);
    }
}

// Only a normal exit yields a code; a program that cannot be found and a shell killed by a signal
// both answer nullopt.
TEST(RunToCompletion, AnswersTheExitCode) {
    EXPECT_EQ(run_to_completion({"sh", {"-c", "exit 7"}, std::nullopt}), 7);
    EXPECT_EQ(run_to_completion({"no-such-program-lumora", {}, std::nullopt}), std::nullopt);
    EXPECT_EQ(run_to_completion({"sh", {"-c", "kill -9 $$"}, std::nullopt}), std::nullopt);
}

}  // namespace
}  // namespace lumora::platform
