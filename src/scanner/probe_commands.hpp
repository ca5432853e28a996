#pragma once
// The intake commands that run ffprobe on one file: refreshing a record's
// duration and resolution, and naming a file's codec. (validate_ffmpeg_path
// lives with the tools, regenerate_thumbnail with thumbnail regeneration.)
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "core/program_state.hpp"

namespace rk {

// Probes a record's file again and stores a duration or resolution that
// changed; answers [duration, resolution].
std::expected<std::pair<std::int64_t, std::string>, std::string> refresh_video_metadata(
    const std::string& video_id, const std::optional<std::string>& ffmpeg_path, ProgramState& state);

// The lower-cased video codec of any file, "" when none can be told.
std::string probe_file_codec(const std::string& path, const std::optional<std::string>& ffmpeg_path);

}  // namespace rk
