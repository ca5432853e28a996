#pragma once
// The records that carry the library to the page, their JSON form and how
// each is read from its database row.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database.hpp"
#include "core/json_writer.hpp"

namespace rk {

// How the page asked for an answer: as JSON records, or, for the library
// listing, in the compact columns the page decodes into the same records.
enum class AnswerForm { records, columns };

struct Tag {
    std::string id;
    std::string name;
    std::string category;
    std::optional<std::string> representative_thumbnail;
};

struct Video {
    std::string id;
    std::string title;
    std::int64_t duration = 0;
    std::string thumbnail_url;
    std::string video_url;
    std::vector<Tag> tags;
    std::int32_t rating = 0;
    std::string created_at;
    std::optional<std::string> resolution;
    std::optional<std::int64_t> file_size;
    std::string media_type = "video";
    std::optional<std::string> artist;
    std::optional<std::string> album;
    double last_position = 0.0;
    bool needs_external_player = false;
    bool custom_thumbnail = false;
};

struct Playlist {
    std::string id;
    std::string name;
    std::string created_at;
};

struct DuplicateCandidate {
    std::string existing_id;
    std::string existing_title;
    std::int64_t duration = 0;
    std::int64_t file_size = 0;
};

void write_json(JsonWriter& out, const Tag& tag);
void write_json(JsonWriter& out, const Video& video);
// The same form with the `tags` array's elements written by `write_tags`
// (listings write each tag's JSON once and repeat the text).
void write_json(JsonWriter& out, const Video& video, const std::function<void(JsonWriter&)>& write_tags);
void write_json(JsonWriter& out, const Playlist& playlist);
void write_json(JsonWriter& out, const DuplicateCandidate& candidate);

// Column order the readers expect (the listing statements select them so):
//  Video: id, title, duration, thumbnail_url, video_url, created_at, rating,
//         resolution, file_size, media_type, artist, album, last_position,
//         needs_external_player, custom_thumbnail — the first six strictly,
//         the rest leniently with their defaults; tags are left empty.
//  Tag: id, name, category, representative_thumbnail, from `first_column`.
//  Playlist: id, name, created_at.
//  DuplicateCandidate: id, title, duration, file_size.
// Text columns of records and tags are read as the user sees them: invalid
// UTF-8, which other programs or older imports can write, comes with each bad
// sequence replaced by U+FFFD (the view then points into `replaced`), so that
// one such record never hides the others. Another storage class stays an error.
DbResult<std::string_view> display_text(const Statement& row, int column, std::string& replaced);

DbResult<Video> read_video(const Statement& row);
// The same into an existing record, reusing its storage (listings read
// 100,000 rows through one record).
DbResult<void> read_video_into(const Statement& row, Video& video);
DbResult<Tag> read_tag(const Statement& row, int first_column = 0);
DbResult<Playlist> read_playlist(const Statement& row);
DbResult<DuplicateCandidate> read_duplicate_candidate(const Statement& row);

}  // namespace rk
