#include "platform/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

extern char** environ;

namespace lumora::platform {
namespace {

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

// Answers the child's pid, or -errno.
int spawn(const ProcessSpec& spec, bool null_stdin) {
    SpawnSetup setup;
    if (null_stdin) posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions_, 1, 2);
    // Descriptors of the toolkit that lack close-on-exec must not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions_, 3);
    if (spec.working_dir) {
        posix_spawn_file_actions_addchdir_np(&setup.actions_, spec.working_dir->c_str());
    }
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&setup.attr_, &none);
    posix_spawnattr_setsigdefault(&setup.attr_, &defaults);
    posix_spawnattr_setflags(&setup.attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(spec.program.c_str()));
    for (const auto& arg : spec.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const bool by_name = spec.program.find('/') == std::string::npos;
    const int rc = by_name ? posix_spawnp(&pid, spec.program.c_str(), &setup.actions_, &setup.attr_,
                                          argv.data(), environ)
                           : posix_spawn(&pid, spec.program.c_str(), &setup.actions_, &setup.attr_,
                                         argv.data(), environ);
    return rc == 0 ? pid : -rc;
}

std::unordered_map<int, std::vector<int>> children_by_parent() {
    std::unordered_map<int, std::vector<int>> tree;
    DIR* proc = ::opendir("/proc");
    if (!proc) return tree;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text)) continue;
        // The command name may hold blanks and parentheses; the fields follow the last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2) {
            tree[ppid].push_back(static_cast<int>(pid));
        }
    }
    ::closedir(proc);
    return tree;
}

}  // namespace

std::vector<int> descendants_of(int root) {
    const auto tree = children_by_parent();
    std::vector<int> found;
    std::vector<int> pending{root};
    while (!pending.empty()) {
        const int parent = pending.back();
        pending.pop_back();
        const auto it = tree.find(parent);
        if (it == tree.end()) continue;
        for (int child : it->second) {
            found.push_back(child);
            pending.push_back(child);
        }
    }
    return found;
}

std::variant<ChildProcess, std::string> ChildProcess::start(const ProcessSpec& spec) {
    const int pid = spawn(spec, false);
    if (pid < 0) return std::string(std::strerror(-pid));
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exited_(other.exited_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    pid_ = std::exchange(other.pid_, -1);
    exited_ = other.exited_;
    return *this;
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::has_exited() {
    if (exited_ || pid_ <= 0) return exited_;
    int status = 0;
    const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
    if (rc == pid_) exited_ = true;
    return exited_;
}

bool ChildProcess::wait_for(std::chrono::milliseconds limit) {
    if (exited_ || pid_ <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
        // ECHILD: reaped elsewhere already, so it has ended.
        if (rc == pid_ || (rc < 0 && errno == ECHILD)) {
            exited_ = true;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::kill_tree() {
    // Once reaped, the id may belong to someone else: leave it alone.
    if (pid_ <= 0 || has_exited()) return;
    std::set<int> stopped;
    for (int round = 0; round < 100; ++round) {
        std::vector<int> tree = descendants_of(pid_);
        tree.push_back(pid_);
        bool grew = false;
        for (int pid : tree) {
            if (stopped.insert(pid).second) {
                ::kill(pid, SIGSTOP);
                grew = true;
            }
        }
        if (!grew) break;
    }
    for (int pid : stopped) ::kill(pid, SIGKILL);
}

void ChildProcess::kill() {
    if (pid_ > 0 && !has_exited()) ::kill(pid_, SIGKILL);
}

std::optional<int> run_to_completion(const ProcessSpec& spec) {
    const int pid = spawn(spec, true);
    if (pid < 0) return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace lumora::platform
