#pragma once
// The commands on video records: listing, duplicates, per-video fields,
// renaming the file, deleting records and the missing-file check.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json_writer.hpp"
#include "core/program_state.hpp"
#include "core/records.hpp"

namespace rk {

// Result of check_missing_paths; its JSON keys are snake_case.
struct MissingPaths {
    std::vector<std::string> missing_video_ids;
    std::vector<std::string> missing_folder_paths;
};
void write_json(JsonWriter& out, const MissingPaths& missing);

// The whole library as a JSON array of `Video`, newest first, written as it
// is read: 100,000 records are never held as records at once.
std::expected<JsonText, std::string> get_videos(ProgramState& state);
std::expected<std::vector<DuplicateCandidate>, std::string> check_duplicates(const std::string& video_id,
                                                                             ProgramState& state);
std::expected<void, std::string> update_video_rating(const std::string& video_id, std::int32_t rating,
                                                     ProgramState& state);
std::expected<void, std::string> update_video_position(const std::string& video_id, double position,
                                                       ProgramState& state);
std::expected<double, std::string> get_video_position(const std::string& video_id, ProgramState& state);
std::expected<void, std::string> update_video_metadata(const std::string& video_id,
                                                       const std::optional<std::string>& artist,
                                                       const std::optional<std::string>& album, ProgramState& state);

// Gives the record a new title and its file the matching name in the same
// folder, keeping the extension; answers the new path.
std::expected<std::string, std::string> rename_video(const std::string& video_id, const std::string& new_name,
                                                     ProgramState& state);
std::expected<std::uint32_t, std::string> delete_videos(const std::vector<std::string>& video_ids,
                                                        ProgramState& state);
std::expected<MissingPaths, std::string> check_missing_paths(ProgramState& state);

}  // namespace rk
