#pragma once
// ffprobe and ffmpeg: where they are found and how one run is judged.
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

inline constexpr std::string_view kFfprobe = "ffprobe";
inline constexpr std::string_view kFfmpeg = "ffmpeg";

// No child runs for ever: a hung ffprobe (a FIFO, a stalled network mount)
// would otherwise hold the library lock and the window with it. A run past
// its limit is killed and counts as a failed run.
inline constexpr std::chrono::seconds kProbeTimeLimit{60};    // ffprobe, ffmpeg -version
inline constexpr std::chrono::seconds kFfmpegTimeLimit{300};  // thumbnail runs

// The executable of `tool_name` ("ffprobe" or "ffmpeg") beside the user's
// configured ffmpeg: "/opt/ff/bin/ffmpeg" gives "/opt/ff/bin/ffprobe". A
// configured path without a folder part gives the bare name, looked up on
// PATH; none, "" or "/" gives `tool_name` itself. A configured path holding
// a NUL names no tool: it is answered whole, and run_tool starts nothing
// from it.
std::string resolve_tool_path(std::string_view tool_name, const std::optional<std::string>& ffmpeg_path);

// Only an absolute, valid UTF-8 path is handed to ffprobe / ffmpeg: they
// read "http:", "concat:", "pipe:" and similar prefixes as protocols.
bool is_tool_safe_path(std::string_view path);

// Why the media file at `path` is not handed to ffprobe / ffmpeg as an
// input, judged before the run like every file the user chooses: something
// that exists and is no regular file ("not a regular file (a named pipe)").
// A named pipe would hold the run, and the library lock with it, until its
// time limit; a device might never end. A missing file is the tool's own
// failure to report.
std::optional<std::string> non_regular_input(const std::string& path);

// One run of a scanner tool, its output decoded as UTF-8 (U+FFFD for
// invalid sequences).
struct ToolRun {
    bool succeeded = false;  // exit code 0 within the time limit
    std::string out;
    std::string err;  // ends with a note when the run was stopped
};

// Runs `program` with `args` under `time_limit`; the error is the start
// failure's text ("{strerror} (os error N)", "program not found", ...). A
// `program` holding a NUL is missing.
std::expected<ToolRun, std::string> run_tool(const std::string& program, const std::vector<std::string>& args,
                                             std::chrono::seconds time_limit);

// Command validate_ffmpeg_path: runs `path` itself with "-version" and
// answers the first line it printed (the exit code does not count).
std::expected<std::string, std::string> validate_ffmpeg_path(const std::string& path);

}  // namespace rk
