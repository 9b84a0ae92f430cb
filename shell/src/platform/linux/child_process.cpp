/*
 * Starts, watches and ends child processes on Linux, and reads /proc to find their descendants and
 * listening sockets. Children start through posix_spawn, or through fork where they must end with
 * the parent; both ways answer a pid or a negative errno. After that a child is reaped either by
 * this object's polling or, once watch_exit() is called, by the GLib main loop. The code keeps to
 * one reaper at a time and sends no signal once the end is recorded, since the kernel may reuse a
 * reaped pid.
 */
#include "platform/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <linux/close_range.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>

extern char** environ;

namespace lumora::platform {
namespace {

// Releases both spawn structures on every way out of spawn(). Copying is deleted because two
// owners would destroy the same structures twice.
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

// The pointers refer to the strings inside `spec`, which must stay alive and unchanged until the
// exec. The closing null is what ends the list for exec.
std::vector<char*> argv_of(const ProcessSpec& spec) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(spec.program.c_str()));
    for (const auto& arg : spec.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Answers the child's pid, or -errno.
int spawn(const ProcessSpec& spec, bool null_stdin) {
    SpawnSetup setup;
    // File actions run in the child in the order they are added, so descriptor 1 must be open
    // before it is duplicated onto 2. Without `null_stdin` the child keeps the parent's input.
    if (null_stdin) posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions_, 1, 2);
    // Descriptors of the toolkit that lack close-on-exec must not leak into the child.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions_, 3);
    // The folder changes before the exec, so a relative program path containing a slash is
    // resolved against the working folder.
    if (spec.working_dir) {
        posix_spawn_file_actions_addchdir_np(&setup.actions_, spec.working_dir->c_str());
    }
    // A spawned program inherits blocked and ignored signals, and could otherwise start deaf to
    // SIGTERM. SIGKILL and SIGSTOP are left out because their handling cannot be changed.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&setup.attr_, &none);
    posix_spawnattr_setsigdefault(&setup.attr_, &defaults);
    posix_spawnattr_setflags(&setup.attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv = argv_of(spec);
    pid_t pid = -1;
    const bool by_name = spec.program.find('/') == std::string::npos;
    const int rc = by_name ? posix_spawnp(&pid, spec.program.c_str(), &setup.actions_, &setup.attr_,
                                          argv.data(), environ)
                           : posix_spawn(&pid, spec.program.c_str(), &setup.actions_, &setup.attr_,
                                         argv.data(), environ);
    // posix_spawn returns the error number itself instead of setting errno.
    return rc == 0 ? pid : -rc;
}

// Between fork and exec: only async-signal-safe calls. Reports a failure's errno on
// `report` and ends; a successful exec closes `report` (close-on-exec).
[[noreturn]] void report_and_exit(int report, int error) {
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

[[noreturn]] void run_in_child(const ProcessSpec& spec, char* const* argv, pid_t parent,
                               int report) {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    // Handlers go back to default before the mask is cleared, or a signal let through by the
    // unblocking could run the parent's handler in the child. The calls for SIGKILL and SIGSTOP
    // fail, which is ignored.
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // SIGTERM lets the program end cleanly. The signal follows the thread that forked,
    // which in the shell is the UI thread, the last to end.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) report_and_exit(report, errno);
    // The parent may have ended before the signal was armed.
    if (::getppid() != parent) ::_exit(127);

    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        ::dup2(null_fd, 1);
        ::dup2(null_fd, 2);
    }
    if (spec.working_dir && ::chdir(spec.working_dir->c_str()) != 0) report_and_exit(report, errno);
    // Descriptors of the toolkit that lack close-on-exec must not leak into the child.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        // Fallback where close_range() is not available. The descriptors are marked rather than
        // closed so that `report` stays usable until the exec succeeds; fcntl() on an unused
        // number merely fails.
        for (int fd = 3; fd < 65536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (spec.program.find('/') == std::string::npos) {
        ::execvpe(argv[0], argv, environ);
    } else {
        ::execve(argv[0], argv, environ);
    }
    // Reached only when the exec failed, since a successful one does not return.
    report_and_exit(report, errno);
}

// posix_spawn cannot arm a parent-death signal, so this one forks. Answers the child's
// pid, or -errno.
int spawn_ending_with_parent(const ProcessSpec& spec) {
    // Built before the fork, because allocating memory in the child is not async-signal-safe.
    std::vector<char*> argv = argv_of(spec);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -errno;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) run_in_child(spec, argv.data(), parent, report[1]);
    // Saved at once, as the close() that follows may overwrite errno.
    const int fork_error = errno;
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return -fork_error;
    }
    // Waits until the child has either started its program or failed. The parent's write end is
    // closed by now, so a successful exec closes the remaining one and read() returns 0; a failure
    // delivers a whole int holding the errno.
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        // The failed child has to be reaped here, because the caller gets no pid and it would stay
        // a zombie.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return -error;
    }
    return pid;
}

// An exit with code 3 gives code 3 and no signal; an end by SIGKILL gives signal 9 and no code.
// Any other status leaves both empty.
ExitStatus decode(int wait_status) {
    if (WIFEXITED(wait_status)) return {WEXITSTATUS(wait_status), std::nullopt};
    if (WIFSIGNALED(wait_status)) return {std::nullopt, WTERMSIG(wait_status)};
    return {};
}

// Takes one pass over /proc. Processes may end during the scan, so a stat file that cannot be read
// is skipped, not treated as an error.
std::unordered_map<int, std::vector<int>> children_by_parent() {
    std::unordered_map<int, std::vector<int>> tree;
    DIR* proc = ::opendir("/proc");
    if (!proc) return tree;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not processes: "self" parses as 0, and a name with trailing
        // letters leaves `end` short of the terminator.
        if (pid <= 0 || *end != '\0') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text)) continue;
        // The command name may hold blanks and parentheses; the fields follow the last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        // For "42 (a) b) S 17 ..." the scan starts after the second parenthesis and reads state S
        // and parent 17.
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2) {
            tree[ppid].push_back(static_cast<int>(pid));
        }
    }
    ::closedir(proc);
    return tree;
}

// Inodes of the sockets listening on TCP `port`, IPv4 and IPv6, any address.
std::set<unsigned long> listening_inodes(std::uint16_t port) {
    std::set<unsigned long> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            // The inode is the tenth blank-separated field; the nine strings before it are read
            // mainly to get there. The header or a line that does not fit is dropped.
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
            unsigned long inode = 0;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
                  uid >> timeout >> inode)) {
                continue;
            }
            const auto colon = local.rfind(':');
            if (state != "0A" || colon == std::string::npos) continue;  // 0A: LISTEN
            // The port is written in hexadecimal: "0100007F:1F90" ends in 1F90, which is 8080.
            if (std::stoul(local.substr(colon + 1), nullptr, 16) == port) inodes.insert(inode);
        }
    }
    return inodes;
}

// Each entry in the fd folder is a link, and a socket's link reads like "socket:[12345]" with its
// inode. A folder that cannot be opened, because the process has ended or belongs to another user,
// counts as holding none.
bool holds_socket(int pid, const std::set<unsigned long>& inodes) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = ::opendir(folder.c_str());
    if (!fds) return false;
    bool found = false;
    while (dirent* entry = ::readdir(fds)) {
        char target[64];
        const std::string link = folder + "/" + entry->d_name;
        // readlink() adds no terminator, so one byte is kept free for it. Longer targets are cut
        // short, which does not matter for the short socket form.
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        target[length] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode)) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

}  // namespace

// The cheap checks come first: with no listener on the port, or with the root holding it, the
// process table is not scanned.
bool tree_listens_on(int root, std::uint16_t port) {
    const auto inodes = listening_inodes(port);
    if (inodes.empty()) return false;
    if (holds_socket(root, inodes)) return true;
    for (int pid : descendants_of(root)) {
        if (holds_socket(pid, inodes)) return true;
    }
    return false;
}

// Walks the tree with a list of pids still to expand; `root` itself is not in the result. It all
// rests on one snapshot, so a child forked afterwards is missed, which is why kill_tree() calls
// this repeatedly.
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
    const int pid = spec.end_with_parent ? spawn_ending_with_parent(spec) : spawn(spec, false);
    // A negative value is a negated errno, turned here into the system's text.
    if (pid < 0) return std::string(std::strerror(-pid));
    return ChildProcess(pid);
}

// The source is left with pid -1, which makes its polling, watching and killing do nothing, so
// only one object acts on the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exited_(other.exited_),
      watched_(other.watched_),
      status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    pid_ = std::exchange(other.pid_, -1);
    exited_ = other.exited_;
    watched_ = other.watched_;
    status_ = other.status_;
    return *this;
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::poll_exit() {
    // An end once seen is final: the pid is not queried again, as it may by then name another
    // process.
    if (exited_ || pid_ <= 0) return exited_;
    if (watched_) {
        // The event loop reaps it; only look, so its watch still gets the status.
        siginfo_t info{};
        // WNOWAIT leaves the child waiting to be reaped. With WNOHANG, a child still running also
        // gives 0, but with si_pid left at zero, hence the comparison and the cleared `info`. The
        // status is not stored on this path; set_exited() supplies it.
        const int rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((rc == 0 && info.si_pid == pid_) || (rc < 0 && errno == ECHILD)) exited_ = true;
        return exited_;
    }
    int status = 0;
    const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
    if (rc == pid_) {
        exited_ = true;
        status_ = decode(status);
    } else if (rc < 0 && errno == ECHILD) {
        exited_ = true;  // reaped elsewhere already, so it has ended
    }
    return exited_;
}

bool ChildProcess::has_exited() {
    return poll_exit();
}

// Polls before looking at the clock, so a limit of zero still gets one check. With steps of 5 ms
// the wait can run slightly over: a limit of 12 ms ends after about 15.
bool ChildProcess::wait_for(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!poll_exit()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ChildProcess::watch_exit(std::function<void(ExitStatus)> on_exit) {
    // With no child, one already seen to end, or a watch in place, the call does nothing and
    // `on_exit` is dropped without being called.
    if (pid_ <= 0 || exited_ || watched_) return;
    watched_ = true;
    using Callback = std::function<void(ExitStatus)>;
    // GLib needs to be the only one reaping this pid, so `watched_` is set first. The callback
    // lives on the heap and does not refer to this object, which may therefore be moved or
    // destroyed meanwhile; the last function deletes it when the watch is removed.
    g_child_watch_add_full(
        G_PRIORITY_DEFAULT, pid_,
        [](GPid, gint wait_status, gpointer data) {
            (*static_cast<Callback*>(data))(decode(wait_status));
        },
        new Callback(std::move(on_exit)),
        [](gpointer data) { delete static_cast<Callback*>(data); });
}

// From here on the kill methods leave the pid alone, as the event loop has already reaped it.
void ChildProcess::set_exited(ExitStatus status) {
    exited_ = true;
    status_ = status;
}

void ChildProcess::kill_tree() {
    // Once reaped, the id may belong to someone else: leave it alone.
    if (pid_ <= 0 || has_exited()) return;
    std::set<int> stopped;
    // Repeats until a scan finds nobody new, since a process can fork just before its stop
    // arrives. If round one stops 10 and 11, and 11 had just started 12, round two stops 12 and
    // round three ends the loop. The cap of 100 rounds keeps it finite.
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
    // SIGKILL also ends stopped processes. Killing during the search instead would give orphans a
    // new parent and hide them from the next scan.
    for (int pid : stopped) ::kill(pid, SIGKILL);
}

void ChildProcess::kill() {
    // The check keeps the signal from reaching an unrelated process that has taken over the pid.
    if (pid_ > 0 && !has_exited()) ::kill(pid_, SIGKILL);
}

// Blocks the calling thread until the program ends. An interrupted wait is retried, while an end
// by a signal gives no exit code and so an empty result.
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
