#pragma once
// Registering media files as library records: add_video_files (a list the
// page chose) and scan_directory (every new media file below a folder), with
// the "scan-progress" events of both.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_host.hpp"
#include "core/program_state.hpp"

namespace rk {

// Five lists: new ids, titles already registered, file names of no media
// kind, titles of HEVC videos, titles whose thumbnail failed.
using AddVideoFilesResult = std::vector<std::vector<std::string>>;

// Registers `paths` in order under the library lock (probes and thumbnails
// included). A file that cannot be probed or thumbnailed is registered all
// the same; a failed insert ends the batch with the database's message, the
// rows before it kept.
std::expected<AddVideoFilesResult, std::string> add_video_files(const std::vector<std::string>& paths, bool use_quad,
                                                                const std::optional<std::string>& ffmpeg_path,
                                                                const std::optional<std::string>& thumbnail_quality,
                                                                bool hevc_supported,
                                                                const std::optional<bool>& needs_external_player,
                                                                ProgramState& state, AppHost& host);

// Four lists: new ids, titles already registered, (always empty), titles of
// HEVC videos left out.
using ScanDirectoryResult = std::vector<std::vector<std::string>>;

// Walks `path` without the lock, then registers each media file found that
// the library does not hold, under the lock.
std::expected<ScanDirectoryResult, std::string> scan_directory(const std::string& path, bool use_quad,
                                                               const std::optional<std::string>& ffmpeg_path,
                                                               const std::optional<std::string>& thumbnail_quality,
                                                               bool hevc_supported, ProgramState& state, AppHost& host);

}  // namespace rk
