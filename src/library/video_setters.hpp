#pragma once
// The fields of one video record that the page sets by themselves: the
// rating, the playback position, and an audio file's artist and album.
#include <cstdint>
#include <optional>
#include <string>

#include "core/database.hpp"
#include "core/program_state.hpp"

namespace rk {

DbResult<void> update_video_rating(const std::string& video_id, std::int32_t rating, ProgramState& state);
DbResult<void> update_video_position(const std::string& video_id, double position, ProgramState& state);
DbResult<double> get_video_position(const std::string& video_id, ProgramState& state);
// Trimmed; a value left empty is stored as none.
DbResult<void> update_video_metadata(const std::string& video_id, const std::optional<std::string>& artist,
                                     const std::optional<std::string>& album, ProgramState& state);

}  // namespace rk
