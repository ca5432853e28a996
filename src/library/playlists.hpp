/*
 * Declares the playlist commands and the per-playlist counts they answer. Each command takes the
 * database lock through the program state it is given. Entries are handled as record ids, not
 * whole records.
 */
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
    // The zeros matter: get_playlist_counts sets a field only when the database has a group for
    // it.
    std::int64_t video = 0;
    std::int64_t audio = 0;
};
void write_json(JsonWriter& out, const PlaylistCounts& counts);

// Playlist id -> counts; a playlist without counted entries has no key.
using PlaylistCountsMap = std::unordered_map<std::string, PlaylistCounts>;

DbResult<std::vector<Playlist>> get_playlists(ProgramState& state);
DbResult<Playlist> create_playlist(const std::string& name, ProgramState& state);
// The error is text because it carries either the refusal of an empty name or the database's own
// failure.
std::expected<void, std::string> rename_playlist(const std::string& playlist_id, const std::string& new_name,
                                                 ProgramState& state);
// Removes the playlist and its entries; the records themselves stay.
DbResult<void> delete_playlist(const std::string& playlist_id, ProgramState& state);
DbResult<void> add_video_to_playlist(const std::string& playlist_id, const std::string& video_id, ProgramState& state);
DbResult<void> remove_video_from_playlist(const std::string& playlist_id, const std::string& video_id,
                                          ProgramState& state);
// Record ids in playlist order.
DbResult<std::vector<std::string>> get_playlist_videos(const std::string& playlist_id, ProgramState& state);
DbResult<std::vector<std::string>> get_video_playlists(const std::string& video_id, ProgramState& state);
DbResult<PlaylistCountsMap> get_playlist_counts(ProgramState& state);
// Sets each listed entry's position to its index in `video_ids`, all or none.
DbResult<void> reorder_playlist_videos(const std::string& playlist_id, const std::vector<std::string>& video_ids,
                                       ProgramState& state);

}  // namespace rk
