#pragma once
// The commands on video records: duplicates, per-video fields, renaming the
// file, deleting records and the missing-file check (the listing is in
// video_listing.hpp).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/json_writer.hpp"
#include "core/log_sink.hpp"
#include "core/program_state.hpp"
#include "core/records.hpp"

namespace rk {

// Result of check_missing_paths; its JSON keys are snake_case.
struct MissingPaths {
    std::vector<std::string> missing_video_ids;
    std::vector<std::string> missing_folder_paths;
};
void write_json(JsonWriter& out, const MissingPaths& missing);

DbResult<std::vector<DuplicateCandidate>> check_duplicates(const std::string& video_id, ProgramState& state);
DbResult<void> update_video_rating(const std::string& video_id, std::int32_t rating, ProgramState& state);
DbResult<void> update_video_position(const std::string& video_id, double position, ProgramState& state);
DbResult<double> get_video_position(const std::string& video_id, ProgramState& state);
DbResult<void> update_video_metadata(const std::string& video_id, const std::optional<std::string>& artist,
                                     const std::optional<std::string>& album, ProgramState& state);

// Gives the record a new title and its file the matching name in the same
// folder, keeping the extension; answers the new path.
std::expected<std::string, std::string> rename_video(const std::string& video_id, const std::string& new_name,
                                                     ProgramState& state, AppHost& host);
// Finishes a rename that a crash cut short between moving the file and
// storing its new path; called once at start-up. What it must leave for the
// next start is told to `log`.
void finish_interrupted_rename(ProgramState& state, LogSink& log);
DbResult<std::uint32_t> delete_videos(const std::vector<std::string>& video_ids, ProgramState& state);
DbResult<MissingPaths> check_missing_paths(ProgramState& state);

}  // namespace rk
