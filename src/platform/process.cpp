#include "platform/process.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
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

bool is_bare_name(const std::string& program) { return program.find('/') == std::string::npos; }

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exit_code_of(status);
}

// Added to the core's own niceness for its tools.
constexpr int kToolNiceness = 10;

// What the child of one start does between vfork and exec, prepared in full
// beforehand: the child shares the core's memory and may only make system
// calls, so nothing is allocated or changed there.
struct StartPlan {
    // The files to try in order: the path itself, or each PATH folder joined
    // with a bare name (the PATH search that execvp does).
    std::vector<std::string> candidates;
    std::vector<char*> argv;
    int out = -1;  // standard output and error, or -1 for /dev/null
    int err = -1;
    // Killed when the core ends, however it ends: a probe left running on a
    // FIFO would otherwise go on for ever.
    bool dies_with_core = true;
    // The processors it may run on; none: those of the core.
    std::optional<cpu_set_t> processors;
};

// What start_children_on set for the calling thread.
thread_local std::optional<cpu_set_t> children_processors;

// What StopChildrenWhen set for the calling thread.
thread_local std::stop_token children_stop;

std::vector<std::string> path_candidates(const std::string& program) {
    if (!is_bare_name(program)) return {program};
    const char* search = ::getenv("PATH");
    const std::string folders = search != nullptr ? search : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    std::size_t begin = 0;
    for (;;) {
        const auto end = std::min(folders.find(':', begin), folders.size());
        const auto folder = folders.substr(begin, end - begin);
        // An empty entry would mean the working folder: never searched.
        if (!folder.empty()) candidates.push_back(folder + "/" + program);
        if (end == folders.size()) return candidates;
        begin = end + 1;
    }
}

// Puts `fd` (or /dev/null opened with `flags` for -1) at `target`, kept
// across exec.
bool place_stream(int fd, int target, int flags) {
    if (fd < 0) {
        fd = ::open("/dev/null", flags);
        if (fd < 0) return false;
        if (fd == target) return true;
        const bool placed = ::dup2(fd, target) == target;
        ::close(fd);
        return placed;
    }
    if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// The child's side: only system calls from here on. The error of a start
// that fails goes back through `report` (closed by a successful exec).
[[noreturn]] void become_child(const StartPlan& plan, pid_t core, int report) {
    int error = 0;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &standard, nullptr);
    // In a process group of its own, so that a run that must be stopped is
    // stopped whole.
    ::setpgid(0, 0);
    if (plan.processors) ::sched_setaffinity(0, sizeof *plan.processors, &*plan.processors);
    // The core's own tools give way to the window: a batch's ffmpeg runs keep
    // every processor busy, and the threads that draw the page's frames have
    // no more claim to one than they. The user's player keeps its priority.
    if (plan.dies_with_core) (void)::nice(kToolNiceness);
    if (plan.dies_with_core) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != core) ::_exit(127);  // the core is already gone
    }
    if (!place_stream(-1, STDIN_FILENO, O_RDONLY) || !place_stream(plan.out, STDOUT_FILENO, O_WRONLY) ||
        !place_stream(plan.err, STDERR_FILENO, O_WRONLY) ||
        ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        error = errno;
    } else {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // As execvp: a file that is missing or not executable in one PATH
        // folder does not end the search; permission denied wins over missing.
        error = ENOENT;
        for (const auto& candidate : plan.candidates) {
            ::execve(candidate.c_str(), plan.argv.data(), environ);
            if (errno == EACCES) error = EACCES;
            else if (errno != ENOENT && errno != ENOTDIR) {
                error = errno;
                break;
            }
        }
    }
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Starts `plan` as a child; its pid, or the errno of the failed start. The
// child borrows the core's memory until its exec (vfork): nothing is copied,
// however large the core, and this thread waits meanwhile.
std::expected<pid_t, int> fork_child(const StartPlan& plan) {
    auto report = make_pipe();
    if (!report) return std::unexpected(report.error());
    const pid_t core = ::getpid();
    const pid_t pid = ::vfork();
    if (pid < 0) return std::unexpected(errno);
    if (pid == 0) become_child(plan, core, report->write.get());
    report->write.reset();
    int error = 0;
    ssize_t got;
    while ((got = ::read(report->read.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof error)) return pid;  // closed by exec: started
    reap(pid);
    return std::unexpected(error);
}

// Every child is started by one of these threads, which live as long as the
// core. The parent-death signal follows the thread that started the child,
// not the process: a child started by a pool thread would be killed when
// that thread retires, while the core goes on. One thread per processor, as
// each waits for its child's exec.
class Spawner {
public:
    static Spawner& instance() {
        static Spawner* spawner = new Spawner;  // never destroyed: its threads never end
        return *spawner;
    }

    std::expected<pid_t, int> start(const StartPlan& plan) {
        if (threads_ == 0) return std::unexpected(start_error_);
        Request request{&plan, {}};
        auto done = request.result.get_future();
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(&request);
        }
        wake_.notify_one();
        return done.get();
    }

private:
    struct Request {
        const StartPlan* plan;
        std::promise<std::expected<pid_t, int>> result;
    };

    Spawner() {
        // The threads block every signal, so a child runs no handler of the
        // core (in the core's memory) before it resets them.
        sigset_t all, previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        // A process short of memory or threads makes fewer; with none, every
        // start fails at once rather than waiting for a thread that never came.
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error& failure) {
                start_error_ = failure.code().value();
                break;
            }
            ++threads_;
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    [[noreturn]] void serve() {
        for (;;) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !waiting_.empty(); });
            Request* request = waiting_.front();
            waiting_.pop_front();
            lock.unlock();
            request->result.set_value(fork_child(*request->plan));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request*> waiting_;
    unsigned threads_ = 0;
    int start_error_ = EAGAIN;
};

std::expected<pid_t, std::string> spawn(const std::string& program, const std::vector<std::string>& args, int out,
                                        int err, bool dies_with_core) {
    if (program.empty() || program.back() == '/') return std::unexpected("program path has no file name");
    StartPlan plan{path_candidates(program), {}, out, err, dies_with_core, children_processors};
    plan.argv.reserve(args.size() + 2);
    plan.argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) plan.argv.push_back(const_cast<char*>(arg.c_str()));
    plan.argv.push_back(nullptr);
    auto started = Spawner::instance().start(plan);
    if (started) return *started;
    if (started.error() == ENOENT && is_bare_name(program)) return std::unexpected("program not found");
    return std::unexpected(os_error_text(started.error()));
}

// How a wait for a child ended.
enum class Wait { done, timed_out, stopped };

// What ends a wait for a child before it is done: the run's deadline, and a
// stop request, which wakes the wait through a descriptor of its own.
class RunLimits {
public:
    RunLimits(std::optional<std::chrono::milliseconds> time_limit, const std::stop_token& stop) {
        if (time_limit) deadline_ = Clock::now() + *time_limit;
        if (!stop.stop_possible()) return;
        wake_ = Descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (wake_.get() < 0) failure_ = errno;
        else wake_on_.emplace(stop, Wake{wake_.get()});
    }

    // The errno of a stop descriptor that could not be made, or 0.
    int failure() const { return failure_; }

    // Milliseconds left until the deadline for poll(), -1 without one.
    int poll_timeout() const {
        if (!deadline_) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
    }

    bool past_deadline() const { return deadline_ && Clock::now() >= *deadline_; }

    // Readable once the stop is requested; -1 for a run that cannot be stopped.
    int stop_descriptor() const { return wake_.get(); }

private:
    struct Wake {
        int fd;
        void operator()() const noexcept {
            const std::uint64_t one = 1;
            (void)::write(fd, &one, sizeof one);
        }
    };

    std::optional<Clock::time_point> deadline_;
    Descriptor wake_;
    int failure_ = 0;
    // Unregistered before the descriptor it writes to is closed.
    std::optional<std::stop_callback<Wake>> wake_on_;
};

// Keeps the first `kKeptOutputBytes` of standard output (answers are read
// from its start) and the last `kKeptErrorBytes` of standard error (a tool
// says what went wrong at its end); the rest is read and dropped, so a child
// that writes without end costs no memory.
void keep_head(std::string& sink, std::uint64_t& dropped, const char* data, std::size_t size) {
    const std::size_t room = kKeptOutputBytes - std::min(sink.size(), kKeptOutputBytes);
    const std::size_t kept = std::min(room, size);
    sink.append(data, kept);
    dropped += size - kept;
}

void trim_to_tail(std::string& sink, std::uint64_t& dropped) {
    if (sink.size() <= kKeptErrorBytes) return;
    const std::size_t excess = sink.size() - kKeptErrorBytes;
    sink.erase(0, excess);
    dropped += excess;
}

void keep_tail(std::string& sink, std::uint64_t& dropped, const char* data, std::size_t size) {
    sink.append(data, size);
    // Trimmed only once twice the bound is held, so each byte moves once.
    if (sink.size() >= 2 * kKeptErrorBytes) trim_to_tail(sink, dropped);
}

// Reads both pipes until each is closed, or until the limits end the wait.
Wait drain(Descriptor& out, Descriptor& err, ProcessOutput& output, const RunLimits& limits) {
    std::array<char, 65536> buffer;
    for (;;) {
        if (out.get() < 0 && err.get() < 0) return Wait::done;
        // poll() passes over the negative descriptors of closed pipes and of
        // a run that cannot be stopped.
        std::array<pollfd, 3> fds{
            {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}, {limits.stop_descriptor(), POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), limits.poll_timeout());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Wait::done;  // cannot happen with valid descriptors; treat as closed
        }
        if (ready == 0) return Wait::timed_out;
        if (fds[2].revents != 0) return Wait::stopped;
        for (std::size_t i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            Descriptor& pipe = i == 0 ? out : err;
            const ssize_t got = ::read(pipe.get(), buffer.data(), buffer.size());
            if (got > 0) {
                const auto size = static_cast<std::size_t>(got);
                if (i == 0) keep_head(output.out, output.out_dropped, buffer.data(), size);
                else keep_tail(output.err, output.err_dropped, buffer.data(), size);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                pipe.reset();
            }
        }
    }
}

// Waits for the child's exit, or until the limits end the wait.
Wait wait_for_exit(pid_t pid, const RunLimits& limits, int& exit_code) {
    // A descriptor that polls readable when the child ends (the glibc
    // wrapper's header is not usable from C++ here, hence the raw call).
    Descriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exit_code = exit_code_of(status);
            return Wait::done;
        }
        if (done < 0 && errno != EINTR) return Wait::done;  // not our child any more
        if (limits.past_deadline()) return Wait::timed_out;
        std::array<pollfd, 2> fds{{{pidfd.get(), POLLIN, 0}, {limits.stop_descriptor(), POLLIN, 0}}};
        if (pidfd.get() >= 0) {
            ::poll(fds.data(), fds.size(), limits.poll_timeout());
        } else {
            ::poll(&fds[1], 1, 5);  // no pidfd: look again shortly
        }
        if (fds[1].revents != 0) return Wait::stopped;
    }
}

}  // namespace

std::expected<ProcessOutput, std::string> run_process(const std::string& program, const std::vector<std::string>& args,
                                                      std::optional<std::chrono::milliseconds> time_limit) {
    if (children_stop.stop_requested()) {
        ProcessOutput never_started;
        never_started.stopped = true;
        return never_started;
    }
    const RunLimits limits(time_limit, children_stop);
    if (limits.failure() != 0) return std::unexpected(os_error_text(limits.failure()));
    auto out = make_pipe();
    if (!out) return std::unexpected(os_error_text(out.error()));
    auto err = make_pipe();
    if (!err) return std::unexpected(os_error_text(err.error()));

    auto spawned = spawn(program, args, out->write.get(), err->write.get(), true);
    if (!spawned) return std::unexpected(spawned.error());
    const pid_t pid = *spawned;
    // Only the child holds the write ends now, so the pipes close when it
    // (and whatever it started) is done with them.
    out->write.reset();
    err->write.reset();

    ProcessOutput output;
    Wait ended = drain(out->read, err->read, output, limits);
    trim_to_tail(output.err, output.err_dropped);
    if (ended == Wait::done) ended = wait_for_exit(pid, limits, output.exit_code);
    if (ended != Wait::done) {
        ::kill(-pid, SIGKILL);
        reap(pid);
        output.exit_code = -1;
        output.timed_out = ended == Wait::timed_out;
        output.stopped = ended == Wait::stopped;
    }
    return output;
}

std::expected<void, std::string> start_detached(const std::string& program, const std::vector<std::string>& args) {
    // The player is the user's: it stays when the core ends.
    auto spawned = spawn(program, args, -1, -1, false);
    if (!spawned) return std::unexpected(spawned.error());
    std::thread([pid = *spawned] { reap(pid); }).detach();
    return {};
}

StopChildrenWhen::StopChildrenWhen(std::stop_token stop) : previous_(std::exchange(children_stop, std::move(stop))) {}

StopChildrenWhen::~StopChildrenWhen() { children_stop = std::move(previous_); }

void start_children_on(const std::vector<unsigned>& processors) {
    if (processors.empty()) {
        children_processors.reset();
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const unsigned cpu : processors)
        if (cpu < CPU_SETSIZE) CPU_SET(cpu, &set);
    children_processors = set;
}

}  // namespace rk::platform
