/*
 * Runs ffprobe on one media file and turns its text output into numbers, sizes and key-frame
 * times. Each probe first checks that there is an ffmpeg path and that the file may be probed,
 * then builds arguments, runs the tool under the shared time limit and parses what it printed.
 * Duration and resolution report failures as messages, while codec and key frames fold them into
 * an empty answer. The parsing helpers keep no state and start no process.
 */
#include "scanner/probes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/names.hpp"
#include "scanner/text_encoding.hpp"
#include "scanner/tools.hpp"

namespace rk {

namespace probe_text {

namespace {

// `word` must be lower-case letters: setting bit 0x20 turns 'I' into 'i' and leaves 'i' alone.
// Lengths must match too, so "info" is not "inf".
bool equals_ignoring_case(std::string_view text, std::string_view word) {
    return std::ranges::equal(text, word, [](char a, char b) { return (a | 0x20) == b; });
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the number grammar: digits with an optional fraction (at least one
// digit on one side of the dot) and an optional exponent.
bool is_decimal(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    // "5." and ".5" pass, "." alone does not.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent_start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        // An exponent needs a digit of its own, so "1e" and "1e+" are refused.
        if (i == exponent_start) return false;
    }
    return i == text.size();
}

// For a decimal that does not fit a double: true when it is too large
// (infinity), false when too small (zero).
bool overflows(std::string_view text) {
    // Expects text that passed is_decimal. The sum of magnitude and exponent places the first
    // significant digit: "0.001e400" gives -2 + 400 = 398, too large, and "1e-400" gives 1 - 400 =
    // -399, too small.
    long long exponent = 0;
    const auto e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = digits.starts_with('-');
        if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
        // The cap keeps a very long exponent from overflowing the sum, and is reached only far
        // beyond the range of a double.
        for (char c : digits) exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        if (negative) exponent = -exponent;
        text = text.substr(0, e);
    }
    // Position of the first significant digit relative to the dot.
    const auto dot = std::min(text.find('.'), text.size());
    const auto first = text.find_first_of("123456789");
    if (first == std::string_view::npos) return false;
    const long long magnitude =
        first < dot ? static_cast<long long>(dot - first) : -static_cast<long long>(first - dot - 1);
    return magnitude + exponent > 0;
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0.0;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equals_ignoring_case(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        // from_chars alone would take a leading minus and stop at trailing text. The grammar check
        // refuses a second sign, as in "+-5", and anything after the number.
        if (!is_decimal(text)) return std::nullopt;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars reports both extremes with the same error and leaves `value` unchanged, so
        // the text itself must decide between infinity and zero.
        if (error == std::errc::result_out_of_range)
            value = overflows(text) ? std::numeric_limits<double>::infinity() : 0.0;
        else if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    }
    return negative ? -value : value;
}

std::int64_t whole_seconds(double seconds) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // Tested first because every ordered comparison with nan is false, and it would otherwise
    // reach the cast.
    if (std::isnan(seconds)) return 0;
    // The largest int64 has no exact double, but 2^63 does, so >= catches exactly the values that
    // do not fit.
    if (seconds >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (seconds <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(seconds);  // truncates toward zero
}

std::string keyframe_intervals(std::int64_t duration) {
    const double d = static_cast<double>(duration);
    // A window is a quarter of the duration, held between 2 and 10 seconds. For 100 seconds it is
    // 10, and the first interval starts at 20 - 5: "15.00%+10.00". For 4 seconds it is 2.
    const double window = std::min(10.0, std::max(2.0, 0.25 * d));
    std::string intervals;
    for (const double fraction : {0.2, 0.4, 0.6, 0.8}) {
        double start = fraction * d - 0.5 * window;
        // Happens for the first window of files under 5 seconds: at 4 seconds, 0.8 - 1 is below
        // zero.
        if (!(start > 0)) start = 0;
        // Fixed notation with a precision rounds correctly, exact ties to even.
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, start, std::chars_format::fixed, 2).ptr;
        if (!intervals.empty()) intervals += ',';
        intervals.append(buffer, end);
        intervals += "%+";
        end = std::to_chars(buffer, buffer + sizeof buffer, window, std::chars_format::fixed, 2).ptr;
        intervals.append(buffer, end);
    }
    return intervals;
}

std::vector<double> parse_keyframe_lines(std::string_view output) {
    std::vector<double> times;
    // Each pass cuts off one line, and a last line without a newline is still read. A line such as
    // "12.5,K__" gives 12.5, and lines that do not fit are skipped without ending the parse.
    while (!output.empty()) {
        const auto newline = output.find('\n');
        std::string_view line = output.substr(0, newline);
        output = newline == std::string_view::npos ? std::string_view() : output.substr(newline + 1);
        if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        const auto comma = line.find(',');
        if (comma == std::string_view::npos) continue;
        // The K is looked for only after the first comma, in the flags; packets without it are not
        // key frames.
        if (line.substr(comma + 1).find('K') == std::string_view::npos) continue;
        const auto time = parse_number(trim_white_space(line.substr(0, comma)));
        // A nan must not reach the sort, whose ordering it would break.
        if (!time || !std::isfinite(*time) || *time < 0) continue;
        times.push_back(*time);
    }
    // Windows of short files overlap, so times need not arrive in order. Equal times are kept, not
    // merged.
    std::ranges::stable_sort(times);
    return times;
}

std::string shortest_decimal(double value) {
    // Without an exponent the largest doubles take 309 digits and the smallest over 320 decimals,
    // so 400 characters hold any finite value.
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

}  // namespace probe_text

namespace {

std::vector<std::string> probe_args(std::initializer_list<const char*> options, const std::string& path) {
    std::vector<std::string> args(options.begin(), options.end());
    args.push_back(path);
    return args;
}

// An error here means the tool run itself failed; a run that ended badly comes back as a ToolRun
// with `succeeded` false. Callers therefore check both.
std::expected<ToolRun, std::string> run_ffprobe(const ToolPath& ffmpeg_path, const std::vector<std::string>& args) {
    return run_tool(resolve_tool_path(kFfprobe, ffmpeg_path), args, kProbeTimeLimit);
}

std::string trimmed_output(const ToolRun& run) { return std::string(trim_white_space(run.out)); }

// Why ffprobe is not run on `path`, if it is not.
std::optional<std::string> probe_refusal(const std::string& path) {
    // A value means refused, and none means the probe may go on. The path's text is checked before
    // the file it names.
    if (!is_tool_safe_path(path)) return "Invalid path";
    return non_regular_input(path);
}

}  // namespace

std::optional<std::string> get_video_codec(const std::string& path, const ToolPath& ffmpeg_path) {
    // No ffmpeg path, a refused file, a failed run and empty output all give the same answer here.
    if (!ffmpeg_path || probe_refusal(path)) return std::nullopt;
    auto run = run_ffprobe(ffmpeg_path, probe_args({"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                    "stream=codec_name", "-of", "default=noprint_wrappers=1:nokey=1"},
                                                   path));
    if (!run || !run->succeeded) return std::nullopt;
    std::string codec = lower_case(trimmed_output(*run));
    if (codec.empty()) return std::nullopt;
    return codec;
}

std::expected<std::int64_t, std::string> get_duration(const std::string& path, const ToolPath& ffmpeg_path) {
    // A missing ffmpeg path is a success with 0, unlike a refused file, which is an error.
    if (!ffmpeg_path) return 0;
    if (auto refused = probe_refusal(path)) return std::unexpected(std::move(*refused));
    auto run = run_ffprobe(ffmpeg_path, probe_args({"-v", "error", "-show_entries", "format=duration", "-of",
                                                    "default=noprint_wrappers=1:nokey=1"},
                                                   path));
    if (!run) return std::unexpected("Failed to execute ffprobe: " + run.error());
    if (!run->succeeded) return std::unexpected("ffprobe exited with error: " + run->err);
    // "N/A" and other text that is not a number mean an unknown duration.
    const auto seconds = probe_text::parse_number(trimmed_output(*run));
    // Fractions are dropped, not rounded: "59.94" gives 59.
    return seconds ? probe_text::whole_seconds(*seconds) : 0;
}

std::expected<std::string, std::string> get_resolution(const std::string& path, const ToolPath& ffmpeg_path) {
    if (!ffmpeg_path) return std::string();
    if (auto refused = probe_refusal(path)) return std::unexpected(std::move(*refused));
    auto run = run_ffprobe(ffmpeg_path, probe_args({"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                    "stream=width,height", "-of", "csv=s=x:p=0"},
                                                   path));
    if (!run) return std::unexpected("Failed to execute ffprobe: " + run.error());
    if (!run->succeeded) return std::unexpected("ffprobe resolution error: " + run->err);
    std::string text = trimmed_output(*run);
    // Output without an 'x' holds no size, as when there is no video stream. The loop below never
    // removes the first 'x': "1080x1920x" becomes "1080x1920", while "1080x" stays as it is.
    if (text.find('x') == std::string::npos) return std::string();
    // A rotated stream adds an empty field for its side data: "1080x1920x".
    while (text.ends_with('x') && text.find('x') != text.size() - 1) text.pop_back();
    return text;
}

std::vector<double> find_keyframes(const std::string& path, const ToolPath& ffmpeg_path, std::int64_t duration) {
    // Below one second there is no length to place the windows in, so no process is started.
    if (duration < 1 || !ffmpeg_path || probe_refusal(path)) return {};
    auto run = run_ffprobe(
        ffmpeg_path, {"-v", "error", "-read_intervals", probe_text::keyframe_intervals(duration), "-select_streams",
                      "v:0", "-show_entries", "packet=pts_time,flags", "-of", "csv=p=0", path});
    if (!run || !run->succeeded) return {};
    // The output goes in untrimmed, since the parser strips line ends and white space around each
    // time itself.
    return probe_text::parse_keyframe_lines(run->out);
}

}  // namespace rk
