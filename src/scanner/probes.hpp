#pragma once
// The four ffprobe runs: codec, duration, resolution and key frames of one
// media file. Without an ffmpeg path none runs and each answers its neutral
// value.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

// The refusal of a command on a record that needs the ffmpeg path to do
// anything at all.
inline constexpr std::string_view kFfmpegPathRequired = "ffmpeg_path required";

using ToolPath = std::optional<std::string>;

// The lower-cased codec name of the first video stream; none on any failure.
std::optional<std::string> get_video_codec(const std::string& path, const ToolPath& ffmpeg_path);
// Whole seconds of the container (0 when ffprobe cannot tell), or a message.
std::expected<std::int64_t, std::string> get_duration(const std::string& path, const ToolPath& ffmpeg_path);
// "WxH" of the first video stream, "" without one, or a message.
std::expected<std::string, std::string> get_resolution(const std::string& path, const ToolPath& ffmpeg_path);
// Times of the key frames near 20, 40, 60 and 80 % of `duration` seconds,
// ascending; empty on any failure.
std::vector<double> find_keyframes(const std::string& path, const ToolPath& ffmpeg_path, std::int64_t duration);

// The pieces of the probes that are pure text work.
namespace probe_text {

// A decimal number, "inf", "infinity" or "nan" (any case) with an optional
// sign; nothing else, no white space. The value is correctly rounded.
std::optional<double> parse_number(std::string_view text);
// Truncates toward zero, saturating at the ends of int64 (a plain cast of
// an out-of-range double is undefined behaviour); nan gives 0.
std::int64_t whole_seconds(double seconds);
// ffprobe's -read_intervals value: four windows around 20/40/60/80 %.
std::string keyframe_intervals(std::int64_t duration);
// Key-frame times from "pts_time,flags" lines, sorted.
std::vector<double> parse_keyframe_lines(std::string_view output);
// The shortest text that reads back as `value`, without exponent ("20", "1.4").
std::string shortest_decimal(double value);

}  // namespace probe_text

}  // namespace rk
