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
//  Video: video_column_list() (core/video_fields.hpp); tags are left empty.
//  Tag: id, name, category, representative_thumbnail, from `first_column`.
//  Playlist: id, name, created_at.
//  DuplicateCandidate: id, title, duration, file_size.
// Text columns of records and tags are read as the user sees them: invalid
// UTF-8, which other programs or older imports can write, comes with each bad
// sequence replaced by U+FFFD (the view then points into `replaced`), so that
// one such record never hides the others. Another storage class stays an error.
DbResult<std::string_view> display_text(const Statement& row, int column, std::string& replaced);

// How a column is read.
enum class Reading {
    strict,   // a value of another storage class fails the read
    lenient,  // such a value reads as the fallback (none when optional)
    keyword,  // text the app writes from a fixed set: anything else, ill-formed
              // UTF-8 included, reads as the fallback
};

// How text columns are read: as the user sees them, each ill-formed UTF-8
// sequence replaced (display_text), or exactly as stored, ill-formed UTF-8
// failing the read.
enum class TextForm { shown, exact };

// One value of a column into `target`; a failed read leaves it as it was.
DbResult<void> read_value(const Statement& row, int column, TextForm form, std::string& target);
DbResult<void> read_value(const Statement& row, int column, TextForm form, std::int64_t& target);
DbResult<void> read_value(const Statement& row, int column, TextForm form, std::int32_t& target);
DbResult<void> read_value(const Statement& row, int column, TextForm form, double& target);
DbResult<void> read_value(const Statement& row, int column, TextForm form, bool& target);

namespace detail {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

// What a read fills: an optional value is made present first, keeping the
// storage it had.
template <class T>
T& value_slot(T& target) {
    return target;
}
template <class T>
T& value_slot(std::optional<T>& target) {
    if (!target) target.emplace();
    return *target;
}

}  // namespace detail

// A column into `target` by `reading`; `fallback` is what a lenient read that
// fails gives. NULL reads as none into an optional value.
template <class T>
DbResult<void> read_column(const Statement& row, int column, Reading reading, TextForm form, T& target,
                           const T& fallback) {
    if constexpr (detail::is_optional<T>) {
        if (row.is_null(column)) {
            target.reset();
            return {};
        }
    }
    if (reading == Reading::keyword) form = TextForm::exact;
    if (auto read = read_value(row, column, form, detail::value_slot(target)); !read) {
        if (reading == Reading::strict) return read;
        target = fallback;
    }
    return {};
}

DbResult<Video> read_video(const Statement& row);
// The same into an existing record, reusing its storage (listings read
// 100,000 rows through one record).
DbResult<void> read_video_into(const Statement& row, Video& video);
DbResult<Tag> read_tag(const Statement& row, int first_column = 0);
DbResult<Playlist> read_playlist(const Statement& row);
DbResult<DuplicateCandidate> read_duplicate_candidate(const Statement& row);

}  // namespace rk
