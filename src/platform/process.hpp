#pragma once
// The one way the core starts other programs: an argv vector handed to
// posix_spawn, never a shell. Used for ffprobe / ffmpeg runs, the ffmpeg
// check and the external player.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace rk::platform {

// How much of a child's output a run keeps: enough for every answer read
// from standard output and every error text quoted from standard error,
// whatever a misbehaving tool prints.
inline constexpr std::size_t kKeptOutputBytes = std::size_t{1} << 20;  // head of standard output
inline constexpr std::size_t kKeptErrorBytes = std::size_t{64} << 10;  // tail of standard error

// What a finished run left: its exit status and what it wrote, bounded.
struct ProcessOutput {
    // The exit code; -1 when the child ended by a signal or was stopped.
    int exit_code = -1;
    // True when the run outlived its time limit and was killed.
    bool timed_out = false;
    // True when the run was stopped on request (StopChildrenWhen), or never
    // started because the stop came first.
    bool stopped = false;
    std::string out;                // standard output, raw bytes: its first kKeptOutputBytes
    std::string err;                // standard error, raw bytes: its last kKeptErrorBytes
    std::uint64_t out_dropped = 0;  // bytes read past the kept head and dropped
    std::uint64_t err_dropped = 0;  // bytes read before the kept tail and dropped

    bool succeeded() const { return !timed_out && !stopped && exit_code == 0; }
};

// Runs `program` with `args` and waits for it:
// - a `program` holding "/" is started as that path; a bare name is looked
//   up on PATH;
// - standard input is /dev/null, standard output and error are read
//   together through pipes (reading one to its end first would stall a child
//   that fills the other) and kept as ProcessOutput says; every other
//   descriptor is closed in the child;
// - the child gets SIGKILL when the core ends, even by a crash or kill -9;
// - with a `time_limit`, a child still running (or still holding its pipes
//   open) when it runs out is killed with its process group and reaped, and
//   the output says `timed_out`;
// - a child that the calling thread's StopChildrenWhen stops is killed with
//   its process group and reaped as soon as the stop is requested, and the
//   output says `stopped`.
// The error is the start failure: "{strerror} (os error N)", "program not
// found" for a bare name that is not on PATH, "program path has no file
// name" for an empty path or one ending in "/".
std::expected<ProcessOutput, std::string> run_process(const std::string& program, const std::vector<std::string>& args,
                                                      std::optional<std::chrono::milliseconds> time_limit);

// The children that the calling thread starts from now on run on
// `processors` only (on any, for an empty list). A tool sizes its threads by
// the processors it may use; children run side by side are each given their
// share. Where the system cannot, they run anywhere.
void start_children_on(const std::vector<unsigned>& processors);

// While it lives, the children that the calling thread starts are stopped as
// soon as `stop` is requested, and once it has been no child starts: work
// that ends early (a batch whose later files' tools run ahead) does not wait
// for runs whose results nobody takes. The thread's previous token comes back
// at its end.
class StopChildrenWhen {
public:
    explicit StopChildrenWhen(std::stop_token stop);
    ~StopChildrenWhen();
    StopChildrenWhen(const StopChildrenWhen&) = delete;
    StopChildrenWhen& operator=(const StopChildrenWhen&) = delete;

private:
    std::stop_token previous_;
};

// Starts `program` with `args` and leaves it running (an external player):
// the same start rules and errors, standard streams on /dev/null. It outlives
// the core. The child is reaped by a waiting thread when it ends, so it
// never lingers as a zombie.
std::expected<void, std::string> start_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace rk::platform
