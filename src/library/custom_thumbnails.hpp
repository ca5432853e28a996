#pragma once
// Thumbnails the page makes itself (a frame of the player, a pasted or
// dropped image, a drawing without ffmpeg): stored as the video's thumbnail
// file, or taken away.
#include <expected>
#include <optional>
#include <string>

#include "core/program_state.hpp"

namespace rk {

// Writes the image (base64 of its WebP bytes) as the video's thumbnail file,
// replacing the one there in one step, and records it with the custom mark
// `is_custom`; answers the stored path.
std::expected<std::string, std::string> save_frame_as_thumbnail(const std::string& video_id,
                                                                const std::string& base64_data,
                                                                const std::optional<bool>& is_custom,
                                                                ProgramState& state);

// Removes the video's thumbnail file and leaves the record without one.
std::expected<void, std::string> clear_custom_thumbnail(const std::string& video_id, ProgramState& state);

}  // namespace rk
