#pragma once
// The intake commands that run ffprobe / ffmpeg on one file: regenerating a
// record's thumbnail, refreshing its duration and resolution, and naming a
// file's codec. (validate_ffmpeg_path lives with the tools.)
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "core/program_state.hpp"

namespace rk {

// Makes the record's thumbnail again (replacing a custom one), storing the
// durations and resolutions the probes find on the way; answers the
// thumbnail's path text.
std::expected<std::string, std::string> regenerate_thumbnail(const std::string& video_id, bool use_quad,
                                                             const std::optional<std::string>& ffmpeg_path,
                                                             const std::optional<std::string>& thumbnail_quality,
                                                             ProgramState& state);

// Probes a record's file again and stores a duration or resolution that
// changed; answers [duration, resolution].
std::expected<std::pair<std::int64_t, std::string>, std::string> refresh_video_metadata(
    const std::string& video_id, const std::optional<std::string>& ffmpeg_path, ProgramState& state);

// The lower-cased video codec of any file, "" when none can be told.
std::string probe_file_codec(const std::string& path, const std::optional<std::string>& ffmpeg_path);

}  // namespace rk
