#pragma once
// Playlists: named, ordered lists of records.
#include <cstdint>
#include <expected>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json_writer.hpp"
#include "core/program_state.hpp"
#include "core/records.hpp"

namespace rk {

// A playlist's entries by media type.
struct PlaylistCounts {
    std::int64_t video = 0;
    std::int64_t audio = 0;
};
void write_json(JsonWriter& out, const PlaylistCounts& counts);

// Playlist id -> counts; a playlist without counted entries has no key.
using PlaylistCountsMap = std::unordered_map<std::string, PlaylistCounts>;

std::expected<std::vector<Playlist>, std::string> get_playlists(ProgramState& state);
std::expected<Playlist, std::string> create_playlist(const std::string& name, ProgramState& state);
std::expected<void, std::string> rename_playlist(const std::string& playlist_id, const std::string& new_name,
                                                 ProgramState& state);
std::expected<void, std::string> delete_playlist(const std::string& playlist_id, ProgramState& state);
std::expected<void, std::string> add_video_to_playlist(const std::string& playlist_id, const std::string& video_id,
                                                       ProgramState& state);
std::expected<void, std::string> remove_video_from_playlist(const std::string& playlist_id,
                                                            const std::string& video_id, ProgramState& state);
std::expected<std::vector<std::string>, std::string> get_playlist_videos(const std::string& playlist_id,
                                                                         ProgramState& state);
std::expected<std::vector<std::string>, std::string> get_video_playlists(const std::string& video_id,
                                                                         ProgramState& state);
std::expected<PlaylistCountsMap, std::string> get_playlist_counts(ProgramState& state);
std::expected<void, std::string> reorder_playlist_videos(const std::string& playlist_id,
                                                         const std::vector<std::string>& video_ids,
                                                         ProgramState& state);

}  // namespace rk
