#pragma once
// The commands on video records as a whole: their duplicates and their
// deletion. A record's fields are set in video_fields.hpp, its file renamed
// in video_rename.hpp, the missing files found in missing_paths.hpp and the
// listing built in video_listing.hpp.
#include <cstdint>
#include <string>
#include <vector>

#include "core/program_state.hpp"
#include "core/records.hpp"

namespace rk {

DbResult<std::vector<DuplicateCandidate>> check_duplicates(const std::string& video_id, ProgramState& state);
DbResult<std::uint32_t> delete_videos(const std::vector<std::string>& video_ids, ProgramState& state);

}  // namespace rk
