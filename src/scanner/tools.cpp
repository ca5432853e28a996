#include "scanner/tools.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "core/file_io.hpp"
#include "core/paths.hpp"
#include "core/utf8.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "scanner/media_kinds.hpp"

namespace rk {

namespace {

// The folder part of a configured path, as path components see it: none
// for "" and for the root, "" for a bare name.
std::optional<std::string_view> parent_of(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return std::nullopt;  // "" or only separators: the root
    const auto slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos) return std::string_view();
    std::size_t parent_end = slash;
    while (parent_end > 0 && path[parent_end - 1] == '/') --parent_end;
    if (parent_end == 0) return path.substr(0, 1);  // "/ffmpeg": the root
    return path.substr(0, parent_end);
}

// Standard error as error texts quote it: its kept tail, after a line that
// tells how much came before it, from the first whole character on.
std::string quoted_error_output(const platform::ProcessOutput& output) {
    if (output.err_dropped == 0) return utf8_lossy(output.err);
    std::string_view tail = output.err;
    for (int i = 0; i < 3 && !tail.empty() && is_utf8_continuation(tail.front()); ++i) tail.remove_prefix(1);
    const auto left_out = output.err_dropped + (output.err.size() - tail.size());
    return fmt::format("[{} earlier bytes left out]\n{}", left_out, utf8_lossy(tail));
}

std::string stopped_note(const std::string& program, std::chrono::seconds limit) {
    return fmt::format("{} did not finish within {} s and was stopped", file_name_of(program), limit.count());
}

}  // namespace

std::string resolve_tool_path(std::string_view tool_name, const std::optional<std::string>& ffmpeg_path) {
    if (ffmpeg_path && holds_nul(*ffmpeg_path)) return *ffmpeg_path;
    const std::string_view executable = tool_name == kFfmpeg ? kFfmpeg : kFfprobe;
    const auto parent = ffmpeg_path ? parent_of(*ffmpeg_path) : std::nullopt;
    if (!parent) return std::string(tool_name);
    if (parent->empty()) return std::string(executable);
    if (parent->back() == '/') return fmt::format("{}{}", *parent, executable);
    return fmt::format("{}/{}", *parent, executable);
}

bool is_tool_safe_path(std::string_view path) { return path.starts_with('/') && is_valid_utf8(path); }

std::optional<std::string> non_regular_input(const std::string& path) {
    const auto status = platform::file_status(path);
    if (!status || status->kind == platform::FileKind::regular) return std::nullopt;
    return not_regular_file_text(status->kind);
}

std::expected<ToolRun, std::string> run_tool(const std::string& program, const std::vector<std::string>& args,
                                             std::chrono::seconds time_limit) {
    // The system would start the program that the path cut at the NUL names.
    if (holds_nul(program)) return std::unexpected(os_error_text(ENOENT));
    auto output = platform::run_process(program, args, time_limit);
    if (!output) return std::unexpected(output.error());
    ToolRun run{output->succeeded(), utf8_lossy(output->out), quoted_error_output(*output)};
    if (output->timed_out) run.err += stopped_note(program, time_limit) + "\n";
    return run;
}

std::expected<std::string, std::string> validate_ffmpeg_path(const std::string& path) {
    auto output = platform::run_process(path, {"-version"}, kProbeTimeLimit);
    if (!output) return std::unexpected(output.error());
    // Any program that starts and ends validates; one that hangs does not.
    if (output->timed_out) return std::unexpected(stopped_note(path, kProbeTimeLimit));
    std::string text = utf8_lossy(output->out);
    const auto newline = text.find('\n');
    if (newline == std::string::npos) return text;
    text.resize(newline);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace rk
