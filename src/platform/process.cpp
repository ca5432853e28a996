#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>
#include <utility>

#include "platform/os_error.hpp"

extern char** environ;

namespace rk::platform {

namespace {

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Descriptor read;
    Descriptor write;
};

std::expected<Pipe, int> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
    return Pipe{Descriptor(fds[0]), Descriptor(fds[1])};
}

// The file actions and attributes of one start, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
        // The child starts with default signal handling and no blocked
        // signals, whatever the app set for itself, and in a process group of
        // its own so that a run that must be stopped is stopped whole.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Standard output and error go to `out` and `err`, or to /dev/null for -1;
    // standard input is always /dev/null; nothing else is inherited.
    void set_streams(int out, int err) {
        if (out >= 0) ::posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        else ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (err >= 0) ::posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
        else ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

bool is_bare_name(const std::string& program) { return program.find('/') == std::string::npos; }

std::expected<pid_t, std::string> spawn(const std::string& program, const std::vector<std::string>& args,
                                        SpawnSetup& setup) {
    if (program.empty() || program.back() == '/') return std::unexpected("program path has no file name");
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH only for a name without "/".
    const int error = ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (error == 0) return pid;
    if (error == ENOENT && is_bare_name(program)) return std::unexpected("program not found");
    return std::unexpected(os_error_text(error));
}

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exit_code_of(status);
}

// Milliseconds left until `deadline` for poll(), -1 without one.
int poll_timeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
}

// Reads both pipes until each is closed; false when the deadline passed first.
bool drain(Descriptor& out, Descriptor& err, ProcessOutput& output, const std::optional<Clock::time_point>& deadline) {
    std::array<char, 65536> buffer;
    for (;;) {
        std::array<pollfd, 2> fds{{{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}}};
        if (out.get() < 0 && err.get() < 0) return true;
        const int ready = ::poll(fds.data(), fds.size(), poll_timeout(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return true;  // cannot happen with valid descriptors; treat as closed
        }
        if (ready == 0) return false;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            Descriptor& pipe = i == 0 ? out : err;
            std::string& sink = i == 0 ? output.out : output.err;
            const ssize_t got = ::read(pipe.get(), buffer.data(), buffer.size());
            if (got > 0) sink.append(buffer.data(), static_cast<std::size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN)) pipe.reset();
        }
    }
}

// Waits for the child's exit until the deadline; false when it passed.
bool wait_until(pid_t pid, const Clock::time_point& deadline, int& exit_code) {
    // A descriptor that polls readable when the child ends (the glibc
    // wrapper's header is not usable from C++ here, hence the raw call).
    Descriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exit_code = exit_code_of(status);
            return true;
        }
        if (done < 0 && errno != EINTR) return true;  // not our child any more
        if (Clock::now() >= deadline) return false;
        if (pidfd.get() >= 0) {
            pollfd fd{pidfd.get(), POLLIN, 0};
            ::poll(&fd, 1, poll_timeout(deadline));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace

std::expected<ProcessOutput, std::string> run_process(const std::string& program,
                                                      const std::vector<std::string>& args,
                                                      std::optional<std::chrono::milliseconds> time_limit) {
    auto out = make_pipe();
    if (!out) return std::unexpected(os_error_text(out.error()));
    auto err = make_pipe();
    if (!err) return std::unexpected(os_error_text(err.error()));
    const auto started = Clock::now();
    std::optional<Clock::time_point> deadline;
    if (time_limit) deadline = started + *time_limit;

    pid_t pid = 0;
    {
        SpawnSetup setup;
        setup.set_streams(out->write.get(), err->write.get());
        auto spawned = spawn(program, args, setup);
        if (!spawned) return std::unexpected(spawned.error());
        pid = *spawned;
    }
    // Only the child holds the write ends now, so the pipes close when it
    // (and whatever it started) is done with them.
    out->write.reset();
    err->write.reset();

    ProcessOutput output;
    bool finished = drain(out->read, err->read, output, deadline);
    if (finished) {
        if (deadline) finished = wait_until(pid, *deadline, output.exit_code);
        else output.exit_code = reap(pid);
    }
    if (!finished) {
        ::kill(-pid, SIGKILL);
        reap(pid);
        output.exit_code = -1;
        output.timed_out = true;
    }
    return output;
}

std::expected<void, std::string> start_detached(const std::string& program, const std::vector<std::string>& args) {
    SpawnSetup setup;
    setup.set_streams(-1, -1);
    auto spawned = spawn(program, args, setup);
    if (!spawned) return std::unexpected(spawned.error());
    std::thread([pid = *spawned] { reap(pid); }).detach();
    return {};
}

}  // namespace rk::platform
