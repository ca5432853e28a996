#pragma once
// Relinking: pointing records at files that were moved or renamed outside
// the app. No file on disk is touched.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/program_state.hpp"

namespace rk {

// Points one record at the regular file `new_path` after checking that it is
// plausibly the same media: the same size, and with ffmpeg the duration
// within a second. The messages name the two numbers; the page reads them.
std::expected<void, std::string> relink_video(const std::string& video_id, const std::string& new_path,
                                              const std::optional<std::string>& ffmpeg_path, ProgramState& state);

// Moves every record under the folder `old_path` to the same place under
// `new_path`, media and thumbnail paths alike, and the folder's own card
// image entry, in one transaction. Answers how many media paths changed.
std::expected<std::uint32_t, std::string> relink_folder(const std::string& old_path, const std::string& new_path,
                                                        ProgramState& state);

}  // namespace rk
