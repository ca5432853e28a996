#pragma once
// Registration of a file that the page has measured itself (no ffmpeg):
// its duration, resolution and thumbnail come with the call.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/program_state.hpp"

namespace rk {

// Adds one record for `path`, stored as given, with the values given and its
// thumbnail (base64 of WebP bytes, "" for none; an audio file's is ignored);
// the file itself is never opened. Answers the new id, or "" when a record
// already has this path.
std::expected<std::string, std::string> register_video_manually(const std::string& path, std::int64_t duration,
                                                                const std::string& resolution,
                                                                const std::string& base64_thumb,
                                                                const std::optional<bool>& needs_external_player,
                                                                ProgramState& state);

}  // namespace rk
